import { invoke } from "./bridge";

// The page's console records go to the application's log ("[console] …"), under its level filter.
// Levels as the log command numbers them: Trace 1, Debug 2, Info 3, Warn 4, Error 5.
const levels = { debug: 2, log: 3, info: 3, warn: 4, error: 5 } as const;

function text(args: unknown[]): string {
  return args
    .map((arg) => {
      if (typeof arg === "string") return arg;
      if (arg instanceof Error) return `${arg.name}: ${arg.message}`;
      try {
        return JSON.stringify(arg);
      } catch {
        return String(arg);
      }
    })
    .join(" ");
}

export function forwardConsole(): void {
  for (const [name, level] of Object.entries(levels) as [keyof typeof levels, number][]) {
    const original = console[name].bind(console);
    console[name] = (...args: unknown[]) => {
      original(...args);
      invoke("plugin:log|log", { level, message: text(args) }).catch(() => undefined);
    };
  }
}
