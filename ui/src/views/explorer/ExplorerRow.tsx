import { createContext, memo, useContext, useEffect, useRef, useState, type CSSProperties } from "react";
import { useStore } from "zustand";
import { useShallow } from "zustand/react/shallow";
import { commands, type ExplorerItem } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import { selectFile } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog } from "../common/Dialog";
import { ContextMenu, type MenuEntry } from "../common/Menu";
import type { Proceed } from "../session/modeSwitchController";
import { FileIcon, FolderIcon } from "./ExplorerIcons";
import { createFolder, createKifuFile, deleteItems, openExplorerRecord, pasteInto, renameItem } from "./explorerActions";
import { deleteQuestion } from "./explorerKeys";
import { isKifuFileName, kifuNameToCreate, parentDirOf, uniqueDefaultName } from "./explorerOrder";
import { explorerText } from "../../messages/explorerText";

// A row sits at its place in the tree's content, indented by its depth.
const rowStyle = (top: number, depth: number): CSSProperties => ({ top, paddingLeft: depth * 16 });

// The pane's one mode-switch request, whose question it shows; rows open records through it.
export const ExplorerModeSwitch = createContext<(onProceed: Proceed) => Promise<void>>(async () => undefined);

// The part of a file name before its extension, which a rename selects first.
function stemLength(name: string): number {
  const dot = name.lastIndexOf(".");
  return dot > 0 ? dot : name.length;
}

// One row of the tree, drawn at `top` in the tree's content. Its children are rows of their own.
export const ExplorerRow = memo(function ExplorerRow(props: {
  item: ExplorerItem;
  depth: number;
  flatList: string[];
  siblingNames: string[];
  top: number;
  // The inline rename is the tree's, so that it survives the row scrolling out of view and back.
  renaming: boolean;
  onRenaming(path: string | null): void;
}) {
  const { item, depth, flatList, renaming } = props;
  // One subscription per row: what it shows of the store, compared field by field.
  const { selected, selectionSize, cut, clipboardEmpty, openRecord } = useStore(
    appStore,
    useShallow((s) => ({
      selected: s.selectedPaths.includes(item.path),
      selectionSize: s.selectedPaths.length,
      cut: s.clipboardOperation === "cut" && s.clipboardItems.includes(item.path),
      clipboardEmpty: s.clipboardItems.length === 0,
      openRecord: selectFile(s)?.current === item.path,
    })),
  );
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [confirmDelete, setConfirmDelete] = useState(false);
  const requestModeSwitch = useContext(ExplorerModeSwitch);

  const itemsOfAction = () => {
    const selection = appStore.getState().selectedPaths;
    return selected && selection.length > 0 ? selection : [item.path];
  };
  const folderOfPaste = item.is_dir ? item.path : parentDirOf(item.path);

  const onClick = (event: React.MouseEvent) => {
    event.stopPropagation();
    const state = appStore.getState();
    if (event.ctrlKey || event.metaKey) return state.toggleSelection(item.path);
    if (event.shiftKey && state.lastSelectedPath) return state.selectRange(state.lastSelectedPath, item.path, flatList);
    state.setSelectedPaths([item.path]);
    if (item.is_dir) void commands.toggleExplorerExpand(item.path);
  };
  const onDoubleClick = () => {
    if (!item.is_dir) openExplorerRecord(item, requestModeSwitch);
  };
  const startCreating = async (kind: "folder" | "kifu") => {
    if (!item.is_expanded) await commands.toggleExplorerExpand(item.path);
    const state = appStore.getState();
    if (kind === "folder") state.startCreatingFolder(item.path);
    else state.startCreatingKifu(item.path);
  };
  const entries: MenuEntry[] = [
    ...(item.is_dir
      ? ([
          { kind: "item", label: explorerText.newFolder, onSelect: () => void startCreating("folder") },
          { kind: "item", label: explorerText.newKifu, onSelect: () => void startCreating("kifu") },
          { kind: "separator" },
        ] as MenuEntry[])
      : []),
    {
      kind: "item",
      label: explorerText.copy,
      onSelect: () => {
        const items = itemsOfAction();
        appStore.getState().setClipboard(items, "copy");
        toastCatalog.explorer.copied(items.length, item.name);
      },
    },
    {
      kind: "item",
      label: explorerText.cut,
      onSelect: () => {
        const items = itemsOfAction();
        appStore.getState().setClipboard(items, "cut");
        toastCatalog.explorer.cut(items.length, item.name);
      },
    },
    { kind: "item", label: explorerText.paste, disabled: clipboardEmpty, onSelect: () => void pasteInto(folderOfPaste) },
    { kind: "separator" },
    {
      kind: "item",
      label: explorerText.rename,
      onSelect: () => {
        appStore.getState().setSelectedPaths([item.path]);
        props.onRenaming(item.path);
      },
    },
    { kind: "item", label: explorerText.remove, destructive: true, onSelect: () => setConfirmDelete(true) },
  ];

  const deleteText = deleteQuestion(selected ? selectionSize : 1, item.name);
  const dimmed = !item.is_dir && !isKifuFileName(item.name);
  return (
    <>
      <div
        className="explorer-row"
        role="treeitem"
        aria-selected={selected}
        aria-expanded={item.is_dir ? item.is_expanded : undefined}
        data-path={item.path}
        data-selected={selected ? "" : undefined}
        data-open-record={openRecord && !selected ? "" : undefined}
        data-cut={cut ? "" : undefined}
        style={rowStyle(props.top, depth)}
        onClick={onClick}
        onDoubleClick={onDoubleClick}
        onContextMenu={(event) => {
          event.preventDefault();
          event.stopPropagation();
          setMenuAt({ x: event.clientX, y: event.clientY });
        }}
      >
        <span className="explorer-chevron" aria-hidden="true">
          {item.is_dir ? (item.is_expanded ? "▾" : "▸") : ""}
        </span>
        <span className={`explorer-icon${dimmed ? " dimmed" : ""}`} aria-hidden="true">
          {item.is_dir ? <FolderIcon /> : <FileIcon />}
        </span>
        {renaming ? (
          <RenameInput item={item} depth={depth} siblingNames={props.siblingNames} onEnd={() => props.onRenaming(null)} />
        ) : (
          <span className={`explorer-name${dimmed ? " dimmed" : ""}`} title={item.name}>
            {item.name}
          </span>
        )}
      </div>
      {menuAt && <ContextMenu at={menuAt} entries={entries} onClose={() => setMenuAt(null)} />}
      {confirmDelete && <ConfirmDialog
        open={confirmDelete}
        title={explorerText.removeTitle}
        description={deleteText}
        confirmLabel={explorerText.remove}
        destructive
        onConfirm={() => {
          setConfirmDelete(false);
          void deleteItems(itemsOfAction());
        }}
        onCancel={() => setConfirmDelete(false)}
        testId="delete-dialog"
      />}
    </>
  );
});

// Listens for a press outside `element` from 100 ms on, so the press that started editing is not one.
function useOutsidePress(element: React.RefObject<HTMLElement | null>, onOutside: () => void, restartKey: unknown) {
  const latest = useRef(onOutside);
  latest.current = onOutside;
  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      if (!element.current?.contains(event.target as Node)) latest.current();
    };
    const timer = setTimeout(() => window.addEventListener("pointerdown", onPress, true), 100);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("pointerdown", onPress, true);
    };
  }, [element, restartKey]);
}

function RenameInput(props: { item: ExplorerItem; depth: number; siblingNames: string[]; onEnd(): void }) {
  const { item } = props;
  const [text, setText] = useState(item.name);
  const input = useRef<HTMLInputElement>(null);
  const candidate = text.trim();
  const duplicate = candidate !== "" && props.siblingNames.some((name) => name !== item.name && name === candidate);
  useEffect(() => {
    const element = input.current;
    if (!element) return;
    element.scrollIntoView({ block: "nearest" });
    element.focus();
    element.setSelectionRange(0, item.is_dir ? item.name.length : stemLength(item.name));
  }, [item]);
  const commit = () => {
    if (duplicate) return;
    props.onEnd();
    if (candidate === "" || candidate === item.name) return;
    void renameItem(item.path, candidate);
  };
  useOutsidePress(input, commit, null);
  return (
    <span className="explorer-rename">
      <input
        ref={input}
        className="input explorer-input"
        aria-invalid={duplicate}
        aria-label={explorerText.newName}
        value={text}
        onClick={(event) => event.stopPropagation()}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={(event) => {
          if (event.nativeEvent.isComposing) return;
          if (event.key === "Enter") {
            event.preventDefault();
            commit();
          } else if (event.key === "Escape") {
            event.preventDefault();
            props.onEnd();
          }
        }}
      />
      {duplicate && <span className="explorer-duplicate">{explorerText.nameTaken}</span>}
    </span>
  );
}

export function NewItemRow(props: {
  kind: "folder" | "kifu";
  parentPath: string;
  depth: number;
  siblingNames: string[];
  top: number;
  onDone?(): void;
}) {
  const folder = props.kind === "folder";
  const [text, setText] = useState(() =>
    folder ? uniqueDefaultName(explorerText.defaultFolderName, "", props.siblingNames) : uniqueDefaultName(explorerText.defaultKifuName, ".kif", props.siblingNames),
  );
  const input = useRef<HTMLInputElement>(null);
  const name = folder ? text.trim() : kifuNameToCreate(text);
  const duplicate = name !== "" && props.siblingNames.includes(name);
  const valid = name !== "" && !duplicate;
  useEffect(() => {
    input.current?.scrollIntoView({ block: "nearest" });
    input.current?.focus();
    input.current?.select();
  }, []);
  const finish = () => {
    const state = appStore.getState();
    if (folder) state.cancelCreatingFolder();
    else state.cancelCreatingKifu();
    props.onDone?.();
  };
  const commit = async () => {
    await (folder ? createFolder(props.parentPath, name) : createKifuFile(props.parentPath, name));
    finish();
  };
  useOutsidePress(input, () => (valid ? void commit() : finish()), text);
  return (
    <div className="explorer-row explorer-new-row" style={rowStyle(props.top, props.depth)} onClick={(event) => event.stopPropagation()}>
      <span className="explorer-chevron" />
      <span className="explorer-icon" aria-hidden="true">{folder ? <FolderIcon /> : <FileIcon />}</span>
      <span className="explorer-rename">
        <input
          ref={input}
          className="input explorer-input"
          aria-label={folder ? explorerText.newFolderName : explorerText.newKifuName}
          aria-invalid={duplicate}
          value={text}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={(event) => {
            if (event.nativeEvent.isComposing) return;
            if (event.key === "Enter") {
              event.preventDefault();
              if (valid) void commit();
            } else if (event.key === "Escape") {
              event.preventDefault();
              finish();
            }
          }}
        />
        {duplicate && <span className="explorer-duplicate">{explorerText.nameTaken}</span>}
      </span>
    </div>
  );
}

