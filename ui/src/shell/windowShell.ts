import { invoke, listen } from "../bridge";
import { connectionStore } from "../store/connectionStore";
import { inBrowserTab } from "./shellKind";

// The window calls of the page. In the desktop window they reach the toolkit window; the browser
// shell has no window of its own and answers them as no-ops, except closing: there the close
// request comes back to the page as the window's would, and destroying stops the program, after
// which the tab says so (its socket closes with the program, which is then no loss of connection).

export const CLOSE_REQUESTED_EVENT = "window-close-requested";

export const windowShell = {
  setTitle: (title: string) => invoke<null>("plugin:window|set_title", { value: title }),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  isMaximized: () => invoke<boolean>("plugin:window|is_maximized"),
  // Asks to close: the window raises the close request, which the page answers.
  requestClose: () => invoke<null>("plugin:window|close"),
  // Ends the window without asking again.
  destroy: () => {
    if (inBrowserTab) connectionStore.getState().set("stopped");
    return invoke<null>("plugin:window|destroy");
  },
  onCloseRequested: (listener: () => void) => listen(CLOSE_REQUESTED_EVENT, () => listener()),
  onResized: (listener: () => void) => {
    window.addEventListener("resize", listener);
    return () => window.removeEventListener("resize", listener);
  },
};

export type WindowShell = typeof windowShell;
