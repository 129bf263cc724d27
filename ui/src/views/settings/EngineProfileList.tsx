import { useEffect, useRef, useState } from "react";
import { openLink } from "../../shell/opener";
import { commands, type EngineProfileEntry } from "../../generated/commands";
import { PRODUCT_SITE } from "../../site";
import { toastCatalog } from "../../toast/catalog";
import { ContextMenu } from "../common/Menu";
import { movedOrder, profileStatus } from "./engineProfileRules";
import { AlertCircleIcon, CopyIcon, ExternalLinkIcon, LockIcon, PlusIcon, TrashIcon, WarningIcon } from "./SettingsIcons";
import { callCommand } from "../../services/commandCall";
import { settingsText } from "../../messages/settingsText";

// The left column of the engine page: the header buttons, the built-in profile pinned first, the
// user profiles (renamed in place, reordered by dragging, with a context menu) and the setup guide.

const SETUP_GUIDE_URL = `${PRODUCT_SITE}/help/setup-guide/`;
// A press becomes a drag only once the pointer has moved this far, so a click stays a click.
const DRAG_THRESHOLD_PX = 4;

interface Drag {
  id: string;
  startY: number;
  moved: boolean;
}

export function EngineProfileList(props: {
  profiles: EngineProfileEntry[];
  selectedId: string | null;
  onSelect(id: string): void;
  onAdd(): void;
  onCopy(id: string): void;
  onRemove(id: string): void;
  onRename(id: string, name: string): void;
  isDuplicate(text: string, currentName: string): boolean;
}) {
  const { profiles, selectedId } = props;
  const builtin = profiles.find((profile) => profile.builtin) ?? null;
  const userProfiles = profiles.filter((profile) => !profile.builtin);
  const storedOrder = userProfiles.map((profile) => profile.id);
  const [draggedOrder, setDraggedOrderState] = useState<string[] | null>(null);
  // The same order for the pointer handlers, which must not wait for a render.
  const draggedOrderNow = useRef<string[] | null>(null);
  const setDraggedOrder = (ids: string[] | null) => {
    draggedOrderNow.current = ids;
    setDraggedOrderState(ids);
  };
  const drag = useRef<Drag | null>(null);
  const list = useRef<HTMLDivElement>(null);
  const [renaming, setRenaming] = useState<{ id: string; text: string } | null>(null);
  const [menu, setMenu] = useState<{ id: string; at: { x: number; y: number } } | null>(null);

  const byId = new Map(userProfiles.map((profile) => [profile.id, profile]));
  // While no drag is under way the stored order is shown; ids that left the list drop out.
  const order = (draggedOrder ?? storedOrder).filter((id) => byId.has(id));
  const selectedIsUser = selectedId !== null && byId.has(selectedId);

  const rowUnder = (y: number): string | null => {
    for (const row of list.current?.querySelectorAll<HTMLElement>("[data-profile-id]") ?? []) {
      const box = row.getBoundingClientRect();
      if (y >= box.top && y < box.bottom) return row.dataset.profileId ?? null;
    }
    return null;
  };

  const finishDrag = async (ids: string[]) => {
    await callCommand(() => commands.reorderEngineProfiles(ids), "Failed to reorder engine profiles");
    setDraggedOrder(null);
  };

  const commitRename = () => {
    if (!renaming) return;
    const profile = byId.get(renaming.id);
    const name = renaming.text.trim();
    if (!profile || name === "") return setRenaming(null);
    if (name !== profile.name && props.isDuplicate(name, profile.name)) {
      toastCatalog.engine.profileNameDuplicated();
      return;
    }
    if (name !== profile.name) props.onRename(profile.id, name);
    setRenaming(null);
  };

  const disabled = !selectedIsUser;
  return (
    <div className="profile-list-column">
      <div className="profile-list-header">
        <span className="profile-list-title">{settingsText.profiles}</span>
        <span className="profile-list-buttons">
          <button type="button" className="settings-icon-button" aria-label={settingsText.add} title={settingsText.add} onClick={props.onAdd}>
            <PlusIcon />
          </button>
          <button
            type="button"
            className="settings-icon-button"
            aria-label={settingsText.remove}
            title={settingsText.remove}
            disabled={disabled}
            onClick={() => selectedId && props.onRemove(selectedId)}
          >
            <TrashIcon />
          </button>
          <button
            type="button"
            className="settings-icon-button"
            aria-label={settingsText.duplicate}
            title={settingsText.duplicate}
            disabled={disabled}
            onClick={() => selectedId && props.onCopy(selectedId)}
          >
            <CopyIcon />
          </button>
        </span>
      </div>
      <div className="profile-list" ref={list} role="listbox" aria-label={settingsText.profiles} data-testid="engine-profile-list">
        {builtin && (
          <div
            role="option"
            aria-selected={builtin.id === selectedId}
            className="engine-row"
            title={settingsText.builtinRow}
            onClick={() => props.onSelect(builtin.id)}
          >
            {profileStatus(builtin) === "error" ? (
              <span className="engine-mark error"><AlertCircleIcon /></span>
            ) : (
              <span className="engine-mark"><LockIcon /></span>
            )}
            <span className="engine-row-name">{builtin.name}</span>
          </div>
        )}
        {order.map((id) => {
          const profile = byId.get(id)!;
          const status = profileStatus(profile);
          const isRenaming = renaming?.id === id;
          return (
            <div
              key={id}
              role="option"
              aria-selected={id === selectedId}
              className="engine-row user"
              data-profile-id={id}
              data-dragging={draggedOrder && drag.current?.id === id && drag.current.moved ? "" : undefined}
              onClick={() => props.onSelect(id)}
              onDoubleClick={() => setRenaming({ id, text: profile.name })}
              onContextMenu={(event) => {
                event.preventDefault();
                props.onSelect(id);
                setMenu({ id, at: { x: event.clientX, y: event.clientY } });
              }}
              onPointerDown={(event) => {
                if (event.button !== 0 || isRenaming) return;
                drag.current = { id, startY: event.clientY, moved: false };
                event.currentTarget.setPointerCapture(event.pointerId);
              }}
              onPointerMove={(event) => {
                const current = drag.current;
                if (!current) return;
                if (!current.moved && Math.abs(event.clientY - current.startY) < DRAG_THRESHOLD_PX) return;
                current.moved = true;
                const over = rowUnder(event.clientY);
                const base = draggedOrderNow.current ?? order;
                setDraggedOrder(over ? movedOrder(base, current.id, over) : base);
              }}
              onPointerUp={() => {
                const current = drag.current;
                drag.current = null;
                if (current?.moved) void finishDrag(draggedOrderNow.current ?? order);
              }}
              onPointerCancel={() => {
                drag.current = null;
                setDraggedOrder(null);
              }}
            >
              {status === "error" && <span className="engine-mark error"><AlertCircleIcon /></span>}
              {status === "warning" && <span className="engine-mark warning"><WarningIcon /></span>}
              {isRenaming ? (
                <RenameField
                  text={renaming.text}
                  onChange={(text) => setRenaming({ id, text })}
                  onCommit={commitRename}
                  onCancel={() => setRenaming(null)}
                />
              ) : (
                <span className="engine-row-name">{profile.name}</span>
              )}
            </div>
          );
        })}
        {!builtin && order.length === 0 && <p className="settings-note">{settingsText.noProfiles}</p>}
      </div>
      <button
        type="button"
        className="engine-guide-link"
        onClick={() =>
          void openLink(SETUP_GUIDE_URL, "the setup guide")
        }
      >
        {settingsText.setupGuide}
        <ExternalLinkIcon />
      </button>
      <ContextMenu
        at={menu?.at ?? null}
        onClose={() => setMenu(null)}
        entries={
          menu
            ? [
                {
                  kind: "item",
                  label: settingsText.rename,
                  onSelect: () => {
                    const profile = byId.get(menu.id);
                    if (profile) setRenaming({ id: profile.id, text: profile.name });
                  },
                },
                { kind: "item", label: settingsText.duplicate, onSelect: () => props.onCopy(menu.id) },
                { kind: "item", label: settingsText.remove, destructive: true, onSelect: () => props.onRemove(menu.id) },
              ]
            : []
        }
      />
    </div>
  );
}

function RenameField(props: { text: string; onChange(text: string): void; onCommit(): void; onCancel(): void }) {
  const field = useRef<HTMLInputElement>(null);
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, []);
  return (
    <input
      ref={field}
      className="input engine-rename-field"
      aria-label={settingsText.newName}
      value={props.text}
      onClick={(event) => event.stopPropagation()}
      onDoubleClick={(event) => event.stopPropagation()}
      onChange={(event) => props.onChange(event.target.value)}
      onBlur={props.onCommit}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing) return;
        if (event.key === "Enter") {
          event.preventDefault();
          props.onCommit();
        } else if (event.key === "Escape") {
          event.preventDefault();
          event.stopPropagation();
          props.onCancel();
        }
      }}
    />
  );
}
