// The File menu's keys. Ctrl+C and Ctrl+V copy and paste the record only while no text field has
// the focus: there they are the field's own.

export type FileCommand = "newRecord" | "open" | "save" | "saveAs" | "copyKif" | "paste";

interface Shortcut {
  key: string;
  shift: boolean;
  command: FileCommand;
  // Left to a text field that has the focus.
  textKey: boolean;
}

const shortcuts: Shortcut[] = [
  { key: "n", shift: false, command: "newRecord", textKey: false },
  { key: "o", shift: false, command: "open", textKey: false },
  { key: "s", shift: false, command: "save", textKey: false },
  { key: "s", shift: true, command: "saveAs", textKey: false },
  { key: "c", shift: false, command: "copyKif", textKey: true },
  { key: "v", shift: false, command: "paste", textKey: true },
];

// How the menu shows each command's key.
export const shortcutLabel: Record<FileCommand, string> = {
  newRecord: "Ctrl+N",
  open: "Ctrl+O",
  save: "Ctrl+S",
  saveAs: "Ctrl+Shift+S",
  copyKif: "Ctrl+C",
  paste: "Ctrl+V",
};

export type KeyPress = Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "shiftKey" | "altKey">;

export function fileCommandOf(press: KeyPress, textHasFocus: boolean): FileCommand | null {
  if (!(press.ctrlKey || press.metaKey) || press.altKey) return null;
  const key = press.key.toLowerCase();
  const found = shortcuts.find((shortcut) => shortcut.key === key && shortcut.shift === press.shiftKey);
  if (!found || (found.textKey && textHasFocus)) return null;
  return found.command;
}

// A place that takes typing: its Ctrl+C and Ctrl+V are its own.
export function isTextTarget(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return (
    target.isContentEditable ||
    target instanceof HTMLInputElement ||
    target instanceof HTMLTextAreaElement ||
    target instanceof HTMLSelectElement
  );
}
