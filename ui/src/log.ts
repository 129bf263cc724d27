import { writeLogRecord } from "./shell/logShell";

// The interface's own records for the application log, through the shell's log command. Levels as
// that command numbers them.
export const LogLevel = { Trace: 1, Debug: 2, Info: 3, Warn: 4, Error: 5 } as const;
export type LogLevel = (typeof LogLevel)[keyof typeof LogLevel];

export type LogWriter = (level: LogLevel, message: string) => Promise<unknown>;

export const writeLog: LogWriter = writeLogRecord;

export interface Logger {
  trace(message: string): void;
  debug(message: string): void;
  info(message: string): void;
  warn(message: string): void;
  error(message: string): void;
}

// A record that cannot be written is dropped: the log must never break the caller.
export function loggerOver(write: LogWriter): Logger {
  const at = (level: LogLevel) => (message: string) => void write(level, message).catch(() => undefined);
  return {
    trace: at(LogLevel.Trace),
    debug: at(LogLevel.Debug),
    info: at(LogLevel.Info),
    warn: at(LogLevel.Warn),
    error: at(LogLevel.Error),
  };
}

export const log: Logger = loggerOver(writeLog);

// An error value as a record shows it: texts as they are, `Error`s by name and message, others as JSON.
export function errorText(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return `${error.name}: ${error.message}`;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}
