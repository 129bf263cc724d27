import { invoke } from "../bridge";
import { errorText, log } from "../log";
import { inDesktopWindow } from "./shellKind";

// Links out of the program (help, guides, the feedback page). The backend holds every address to
// the opener's scope in both shells; the desktop window then hands it to the system's browser,
// while in a browser tab the page itself opens it in a new tab, since the program may run on a
// machine without a browser of its own.

export interface OpenerDeps {
  invoke(cmd: string, args: Record<string, unknown>): Promise<unknown>;
  inDesktopWindow: boolean;
  openTab(url: string): void;
}

const defaultDeps: OpenerDeps = {
  invoke,
  inDesktopWindow,
  openTab: (url) => void window.open(url, "_blank", "noopener,noreferrer"),
};

// Rejects with the backend's refusal (an address outside the scope); nothing is opened then.
export async function openUrl(url: string, deps: OpenerDeps = defaultDeps): Promise<void> {
  await deps.invoke("plugin:opener|open_url", { url });
  if (!deps.inDesktopWindow) deps.openTab(url);
}

// A link behind a button: a refusal is only logged, as "Failed to open <what>: <reason>", since
// the button has nothing else to show for it.
export async function openLink(url: string, what: string, deps: OpenerDeps = defaultDeps, report = log.error): Promise<void> {
  await openUrl(url, deps).catch((error) => report(`Failed to open ${what}: ${errorText(error)}`));
}
