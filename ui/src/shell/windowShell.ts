import { invoke, listen } from "../bridge";

// The window calls of the page. In the desktop window they reach the toolkit window; the browser
// shell has no window of its own and answers them as no-ops.

export const CLOSE_REQUESTED_EVENT = "window-close-requested";

export const windowShell = {
  setTitle: (title: string) => invoke<null>("plugin:window|set_title", { value: title }),
  startDragging: () => invoke<null>("plugin:window|start_dragging"),
  isMaximized: () => invoke<boolean>("plugin:window|is_maximized"),
  // Asks to close: the window raises the close request, which the page answers.
  requestClose: () => invoke<null>("plugin:window|close"),
  // Ends the window without asking again.
  destroy: () => invoke<null>("plugin:window|destroy"),
  onCloseRequested: (listener: () => void) => listen(CLOSE_REQUESTED_EVENT, () => listener()),
  onResized: (listener: () => void) => {
    window.addEventListener("resize", listener);
    return () => window.removeEventListener("resize", listener);
  },
};

export type WindowShell = typeof windowShell;
