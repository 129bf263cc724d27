import { type ReactNode, useEffect, useLayoutEffect, useRef, useState } from "react";
import { createPortal } from "react-dom";

// A drop-down menu under its trigger: arrow keys move between its entries, Escape or a press
// outside closes it, and choosing an entry closes it before the entry's action runs. While open it
// is marked `role="menu"` with `data-state="open"`, which keeps the record navigation out. An
// item may show a second line (`detail`, e.g. a recent file's folder) and its key (`shortcut`).

export type MenuEntry =
  | {
      kind: "item";
      label: string;
      onSelect(): void;
      disabled?: boolean;
      tooltip?: string;
      destructive?: boolean;
      detail?: string;
      shortcut?: string;
    }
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
      if (!pressedInside(root.current, event)) setOpen(false);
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

// A press inside the menu, its submenus included: those are drawn on the page itself, outside the
// menu's box, so that its scrolling never clips them.
function pressedInside(menu: HTMLElement | null, event: PointerEvent): boolean {
  const target = event.target as Element | null;
  return !!menu?.contains(target) || !!target?.closest?.(".menu-sub");
}

function MenuRow({ entry, close }: { entry: MenuEntry; close(): void }) {
  const [subOpen, setSubOpen] = useState<"pointer" | "keys" | null>(null);
  const row = useRef<HTMLDivElement>(null);
  if (entry.kind === "separator") return <div role="separator" className="menu-separator" />;
  if (entry.kind === "submenu") {
    return (
      <div
        ref={row}
        role="menuitem"
        tabIndex={-1}
        aria-haspopup="menu"
        aria-expanded={subOpen !== null}
        className="menu-item menu-submenu"
        data-highlighted={subOpen ? "" : undefined}
        onPointerEnter={() => setSubOpen("pointer")}
        onPointerLeave={() => setSubOpen(null)}
        onKeyDown={(event) => {
          if (event.target !== event.currentTarget) return;
          if (event.key === "ArrowRight" || event.key === "Enter") setSubOpen("keys");
        }}
      >
        <span className="menu-label">{entry.label}</span>
        <span className="menu-chevron" aria-hidden="true">›</span>
        {subOpen && row.current && (
          <Submenu
            beside={row.current}
            entries={entry.entries}
            close={close}
            focusFirst={subOpen === "keys"}
            back={() => {
              setSubOpen(null);
              row.current?.focus();
            }}
          />
        )}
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
      title={entry.disabled ? entry.tooltip : entry.detail}
      // The key is drawn by the style sheet, so the item's name and text stay its label alone.
      aria-label={entry.shortcut !== undefined ? entry.label : undefined}
      aria-keyshortcuts={entry.shortcut?.replace(/^Ctrl\+/, "Control+")}
      data-shortcut={entry.shortcut}
      onClick={choose}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          choose();
        }
      }}
    >
      {entry.detail === undefined ? (
        entry.label
      ) : (
        <span className="menu-label">
          {entry.label}
          <span className="menu-detail">{entry.detail}</span>
        </span>
      )}
    </div>
  );
}

// A submenu beside its row, on the page itself and fixed to the window: the parent menu scrolls
// when the window is short, and a scroll box clips whatever is placed inside it. It opens to the
// right of the row, or to its left where the window ends, and moves up rather than run off the
// bottom.
function Submenu(props: { beside: HTMLElement; entries: MenuEntry[]; close(): void; back(): void; focusFirst: boolean }) {
  const box = useRef<HTMLDivElement>(null);
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null);
  const { beside, focusFirst } = props;
  useLayoutEffect(() => {
    const menu = box.current;
    if (!menu) return;
    const row = beside.getBoundingClientRect();
    const size = menu.getBoundingClientRect();
    const right = row.right + size.width <= window.innerWidth;
    const left = right ? row.right : Math.max(0, row.left - size.width);
    const top = Math.max(0, Math.min(row.top - 5, window.innerHeight - size.height));
    setPlace({ left, top });
    if (focusFirst) menu.querySelector<HTMLElement>('[role="menuitem"]:not([aria-disabled="true"])')?.focus();
  }, [beside, focusFirst]);
  return createPortal(
    <div
      ref={box}
      className="menu-sub-anchor"
      style={place ? { left: place.left, top: place.top } : { left: 0, top: 0, visibility: "hidden" }}
      onKeyDown={(event) => {
        if (event.key === "ArrowLeft") {
          event.stopPropagation();
          props.back();
        }
      }}
    >
      <MenuList entries={props.entries} close={props.close} className="menu menu-sub" />
    </div>,
    document.body,
  );
}

// A menu at the pointer, for a right-click; `at` null means closed.
export function ContextMenu(props: { at: { x: number; y: number } | null; entries: MenuEntry[]; onClose(): void }) {
  const root = useRef<HTMLDivElement>(null);
  const { at, onClose } = props;
  useEffect(() => {
    if (!at) return;
    const onPress = (event: PointerEvent) => {
      if (!pressedInside(root.current, event)) onClose();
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
