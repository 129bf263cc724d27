// Which shell hosts the page: the desktop window gives it a message handler of its own; anywhere
// else the page was served by the browser shell to a browser tab.
export const inDesktopWindow = typeof window !== "undefined" && !!window.webkit?.messageHandlers?.tavum;
export const inBrowserTab = !inDesktopWindow;
