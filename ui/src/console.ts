import { LogLevel, errorText, writeLog, type LogWriter } from "./log";

// The page's console calls go on to the console as before and into the application log; the shell
// puts "[console] " in front of every record the page writes.
const levels = {
  log: LogLevel.Trace,
  debug: LogLevel.Debug,
  info: LogLevel.Info,
  warn: LogLevel.Warn,
  error: LogLevel.Error,
} as const;

export function joinArguments(args: unknown[]): string {
  return args.map(errorText).join(" ");
}

type ConsoleLike = Pick<Console, keyof typeof levels | "assert">;

export function installConsoleForwarding(target: ConsoleLike = console, write: LogWriter = writeLog): void {
  for (const [name, level] of Object.entries(levels) as [keyof typeof levels, LogLevel][]) {
    const previous = target[name].bind(target);
    target[name] = (...args: unknown[]) => {
      previous(...args);
      forward(level, joinArguments(args), (failure) => previous("[LOG ERROR]", failure));
    };
  }
  const previousAssert = target.assert.bind(target);
  target.assert = (condition?: boolean, ...args: unknown[]) => {
    previousAssert(condition, ...args);
    if (condition) return;
    const text = args.length > 0 ? joinArguments(args) : "Assertion failed";
    forward(LogLevel.Error, `Assertion failed: ${text}`, (failure) => previousAssert(false, "[LOG ERROR]", failure));
  };

  function forward(level: LogLevel, message: string, report: (failure: unknown) => void): void {
    try {
      write(level, message).catch(report);
    } catch (failure) {
      report(failure);
    }
  }
}
