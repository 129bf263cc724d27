import { type ReactNode, useEffect, useLayoutEffect, useRef, useState } from "react";

// A drop-down menu under its trigger: arrow keys move between its entries, Escape or a press
// outside closes it, and choosing an entry closes it before the entry's action runs. While open it
// is marked `role="menu"` with `data-state="open"`, which keeps the record navigation out.

export type MenuEntry =
  | { kind: "item"; label: string; onSelect(): void; disabled?: boolean; tooltip?: string; destructive?: boolean }
  | { kind: "submenu"; label: string; entries: MenuEntry[] }
  | { kind: "separator" };

export function DropdownMenu(props: {
  trigger: ReactNode;
  triggerClassName: string;
  entries: MenuEntry[];
  disabled?: boolean;
  testId?: string;
  // The tooltip and accessible name of a trigger that shows only an icon.
  triggerLabel?: string;
}) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    window.addEventListener("pointerdown", onPress, true);
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [open]);
  useEffect(() => {
    if (open) root.current?.querySelector<HTMLElement>('[role="menu"] [role="menuitem"]:not([aria-disabled="true"])')?.focus();
  }, [open]);
  return (
    <div className="menu-root" ref={root}>
      <button
        type="button"
        className={props.triggerClassName}
        aria-haspopup="menu"
        aria-expanded={open}
        disabled={props.disabled}
        data-testid={props.testId}
        title={props.triggerLabel}
        aria-label={props.triggerLabel}
        onClick={() => setOpen((was) => !was)}
      >
        {props.trigger}
      </button>
      {open && <MenuList entries={props.entries} close={() => setOpen(false)} className="menu menu-dropdown" />}
    </div>
  );
}

export function MenuList({ entries, close, className }: { entries: MenuEntry[]; close(): void; className: string }) {
  const onKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    const items = [...event.currentTarget.querySelectorAll<HTMLElement>(':scope > [role="menuitem"]:not([aria-disabled="true"])')];
    const at = items.indexOf(document.activeElement as HTMLElement);
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      event.stopPropagation();
      const step = event.key === "ArrowDown" ? 1 : -1;
      items[(at + step + items.length) % items.length]?.focus();
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
    } else if (event.key === "ArrowLeft" || event.key === "ArrowRight") {
      event.stopPropagation();
    }
  };
  return (
    <div role="menu" data-state="open" className={className} onKeyDown={onKeyDown}>
      {entries.map((entry, index) => <MenuRow key={index} entry={entry} close={close} />)}
    </div>
  );
}

function MenuRow({ entry, close }: { entry: MenuEntry; close(): void }) {
  const [subOpen, setSubOpen] = useState(false);
  if (entry.kind === "separator") return <div role="separator" className="menu-separator" />;
  if (entry.kind === "submenu") {
    return (
      <div
        role="menuitem"
        tabIndex={-1}
        aria-haspopup="menu"
        aria-expanded={subOpen}
        className="menu-item menu-submenu"
        data-highlighted={subOpen ? "" : undefined}
        onPointerEnter={() => setSubOpen(true)}
        onPointerLeave={() => setSubOpen(false)}
        onKeyDown={(event) => {
          if (event.key === "ArrowRight" || event.key === "Enter") setSubOpen(true);
        }}
      >
        <span className="menu-label">{entry.label}</span>
        <span className="menu-chevron" aria-hidden="true">›</span>
        {subOpen && <MenuList entries={entry.entries} close={close} className="menu menu-sub" />}
      </div>
    );
  }
  const choose = () => {
    if (entry.disabled) return;
    close();
    entry.onSelect();
  };
  return (
    <div
      role="menuitem"
      tabIndex={-1}
      aria-disabled={entry.disabled ? "true" : undefined}
      className={`menu-item${entry.destructive ? " destructive" : ""}`}
      title={entry.disabled ? entry.tooltip : undefined}
      onClick={choose}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          choose();
        }
      }}
    >
      {entry.label}
    </div>
  );
}

// A menu at the pointer, for a right-click; `at` null means closed.
export function ContextMenu(props: { at: { x: number; y: number } | null; entries: MenuEntry[]; onClose(): void }) {
  const root = useRef<HTMLDivElement>(null);
  const { at, onClose } = props;
  useEffect(() => {
    if (!at) return;
    const onPress = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) onClose();
    };
    window.addEventListener("pointerdown", onPress, true);
    root.current?.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])')?.focus();
    return () => window.removeEventListener("pointerdown", onPress, true);
  }, [at, onClose]);
  // Kept clear of the title bar and inside the window: once drawn, a menu that would run past the
  // window's right or bottom edge moves left or up by what it overhangs.
  const [shift, setShift] = useState({ x: 0, y: 0 });
  useLayoutEffect(() => {
    const menu = root.current;
    if (!at || !menu) return;
    const box = menu.getBoundingClientRect();
    const left = Math.min(at.x, Math.max(0, window.innerWidth - box.width));
    const top = Math.min(Math.max(at.y, 32), Math.max(32, window.innerHeight - box.height));
    setShift({ x: left - at.x, y: top - Math.max(at.y, 32) });
  }, [at]);
  if (!at) return null;
  const top = Math.max(at.y, 32) + shift.y;
  return (
    <div
      ref={root}
      className="context-menu-anchor"
      style={{ left: at.x + shift.x, top }}
      onClick={(event) => event.stopPropagation()}
    >
      <MenuList entries={props.entries} close={onClose} className="menu context" />
    </div>
  );
}
