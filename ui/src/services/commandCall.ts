import type { CommandResult } from "../generated/commands";
import { errorText, log } from "../log";

// What a command whose failure is only reported came to: its data when the backend did it.
export type Called<T> = { ok: true; data: T } | { ok: false };

export interface CallOptions {
  // The user's notice of the failure, if the caller gives one.
  onFailure?: () => void;
  // Where the record of the failure goes; the application log unless a test listens.
  report?: (message: string) => void;
}

// Calls a command whose failure the caller does not handle beyond saying so: a refusal from the
// backend and a broken call alike are recorded once as "<failure>: <reason>" and told once through
// `onFailure`; a success passes its data through. It never rejects, so a click handler may drop it.
export async function callCommand<T>(
  call: () => Promise<CommandResult<T, unknown>>,
  failure: string,
  { onFailure, report = log.error }: CallOptions = {},
): Promise<Called<T>> {
  let reason: unknown;
  try {
    const answer = await call();
    if (answer.status === "ok") return { ok: true, data: answer.data };
    reason = answer.error;
  } catch (error) {
    reason = error;
  }
  report(`${failure}: ${errorText(reason)}`);
  onFailure?.();
  return { ok: false };
}
