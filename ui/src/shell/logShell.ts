import { invoke } from "../bridge";

// The shell's log command, which writes one record of the page's to the application log; `level`
// as that command numbers its levels.
export const writeLogRecord = (level: number, message: string) => invoke("plugin:log|log", { level, message });
