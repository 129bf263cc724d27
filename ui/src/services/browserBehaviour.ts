// The page is a program window, not a document: the web view's own context menu, reload and print
// never happen. F5 counts with any modifier; for the letters only Ctrl or Meta counts.
export function isSuppressedKey(event: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey">): boolean {
  const key = event.key.toLowerCase();
  return key === "f5" || ((event.ctrlKey || event.metaKey) && (key === "r" || key === "p"));
}

export function suppressBrowserBehaviour(doc: Document = document): void {
  doc.addEventListener("contextmenu", (event) => event.preventDefault());
  doc.addEventListener(
    "keydown",
    (event) => {
      if (isSuppressedKey(event)) event.preventDefault();
    },
    { capture: true },
  );
}
