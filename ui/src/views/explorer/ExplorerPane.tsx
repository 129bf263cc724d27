import { useContext, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { commands, type ExplorerItem, type ExplorerSortType } from "../../generated/commands";
import { errorText, log } from "../../log";
import { fileDialogs } from "../../shell/fileDialogs";
import { appStore } from "../../store/appStore";
import { isOverlayOpen } from "../../store/modalStore";
import { selectExplorer, selectExplorerRoot, selectExplorerScanState, selectExplorerSort, selectExplorerTree } from "../../store/selectors";
import { toastCatalog } from "../../toast/catalog";
import { ConfirmDialog } from "../common/Dialog";
import { ContextMenu, DropdownMenu, type MenuEntry } from "../common/Menu";
import { explorerSortLabels, explorerSortOrder, findExplorerItem, parentDirOf } from "./explorerOrder";
import { explorerRows, rowOffsets, visibleRowRange } from "./explorerRows";
import { deleteItems, openExplorerRecord, pasteInto } from "./explorerActions";
import { deleteQuestion, explorerKeyAction } from "./explorerKeys";
import { lastPathComponent } from "../window/windowTitle";
import { ExplorerModeSwitch, ExplorerRow, NewItemRow } from "./ExplorerRow";
import { ModeTransitionConfirmDialog, useModeTransition } from "../session/useModeTransition";
import { idleReloadNotice, reloadNoticeStep, type ReloadEvent } from "./reloadNotice";
import { callCommand } from "../../services/commandCall";
import { explorerText, otherFolderTitle } from "../../messages/explorerText";
import { commonText } from "../../messages/commonText";

// The explorer: one working folder of record files as a tree, with the operations of a small
// file manager. The tree lives in the backend; this pane only shows it and sends commands.

export function ExplorerPane() {
  const tree = useStore(appStore, selectExplorerTree);
  const { requestModeSwitch, controller } = useModeTransition();
  return (
    <div className="explorer-pane" data-testid="explorer">
      <div className="explorer-heading">{explorerText.heading}</div>
      <ExplorerHeader />
      <ExplorerModeSwitch.Provider value={requestModeSwitch}>
        {tree?.root ? <ExplorerTreeView root={tree.root} /> : <div className="explorer-empty">{explorerText.noFolder}</div>}
      </ExplorerModeSwitch.Provider>
      <ModeTransitionConfirmDialog controller={controller} />
    </div>
  );
}

function ExplorerHeader() {
  const root = useStore(appStore, selectExplorerRoot);
  const sort = useStore(appStore, selectExplorerSort);
  const scanState = useStore(appStore, selectExplorerScanState);
  const explorer = useStore(appStore, selectExplorer);
  const [busy, setBusy] = useState(false);
  const [confirmClose, setConfirmClose] = useState(false);
  const notice = useRef(idleReloadNotice);
  const feed = (event: ReloadEvent) => {
    const step = reloadNoticeStep(notice.current, event);
    notice.current = step.notice;
    if (step.show) toastCatalog.explorer.refreshed();
  };
  // Every explorer snapshot that arrives tells how the scan stands.
  useEffect(() => {
    if (explorer) feed({ kind: "snapshot", state: explorer.scan_state ?? "Idle" });
  }, [explorer]);

  const openFolder = async () => {
    let path: string | null;
    try {
      path = await fileDialogs.open({ directory: true, multiple: false, title: explorerText.chooseWorkFolder });
    } catch (error) {
      return log.error(`Failed to open folder dialog: ${errorText(error)}`);
    }
    if (!path) return;
    setBusy(true);
    await callCommand(() => commands.openWorkingFolder(path), "Failed to open folder");
    setBusy(false);
  };
  const closeFolder = async () => {
    setConfirmClose(false);
    setBusy(true);
    await callCommand(() => commands.closeWorkingFolder(), "Failed to close folder");
    setBusy(false);
  };
  const reload = async () => {
    setBusy(true);
    feed({ kind: "requested" });
    const called = await callCommand(() => commands.reloadExplorer(), "Failed to reload explorer");
    feed({ kind: "answered", ok: called.ok });
    setBusy(false);
  };
  const setSort = async (value: ExplorerSortType) => {
    await callCommand(() => commands.setExplorerSortType(value), "Failed to set sort type");
  };

  if (!root) {
    return (
      <div className="explorer-header">
        <button type="button" className="btn btn-outline btn-sm explorer-open" disabled={busy} onClick={() => void openFolder()}>
          {explorerText.openWorkFolder}
        </button>
      </div>
    );
  }
  const scanning = scanState === "Scanning";
  return (
    <div className="explorer-header">
      <button
        type="button"
        className="explorer-folder"
        title={otherFolderTitle(root)}
        data-busy={busy ? "" : undefined}
        onClick={() => void openFolder()}
      >
        <span className="explorer-folder-path">{root}</span>
      </button>
      <DropdownMenu
        trigger="⇅"
        triggerLabel={explorerText.sort}
        triggerClassName="btn btn-ghost explorer-icon-button"
        testId="explorer-sort"
        entries={explorerSortOrder.map((value) => ({
          kind: "item",
          label: `${value === sort ? "✓ " : ""}${explorerSortLabels[value]}`,
          onSelect: () => void setSort(value),
        }))}
      />
      <button
        type="button"
        className="btn btn-ghost explorer-icon-button"
        title={explorerText.refresh}
        aria-label={explorerText.refresh}
        disabled={busy || scanning}
        data-spinning={scanning ? "" : undefined}
        onClick={() => void reload()}
      >
        ⟳
      </button>
      <button
        type="button"
        className="btn btn-ghost explorer-icon-button"
        title={commonText.close}
        aria-label={explorerText.closeWorkFolder}
        disabled={busy}
        onClick={() => setConfirmClose(true)}
      >
        ✕
      </button>
      <ConfirmDialog
        open={confirmClose}
        title={explorerText.closeWorkFolder}
        description={explorerText.closeWorkFolderQuestion}
        confirmLabel={commonText.close}
        onConfirm={() => void closeFolder()}
        onCancel={() => setConfirmClose(false)}
      />
    </div>
  );
}

function ExplorerTreeView({ root }: { root: ExplorerItem }) {
  const sort = useStore(appStore, selectExplorerSort);
  const creatingFolderIn = useStore(appStore, (s) => s.creatingFolderIn);
  const creatingKifuIn = useStore(appStore, (s) => s.creatingKifuIn);
  const clipboardEmpty = useStore(appStore, (s) => s.clipboardItems.length === 0);
  const area = useRef<HTMLDivElement>(null);
  const pressedInside = useRef(false);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const [renamingPath, setRenamingPath] = useState<string | null>(null);
  const view = useScrollView(area);
  const rows = useMemo(() => explorerRows(root, sort, creatingFolderIn, creatingKifuIn), [root, sort, creatingFolderIn, creatingKifuIn]);
  const offsets = useMemo(() => rowOffsets(rows), [rows]);
  const flatList = useMemo(
    () => rows.flatMap((row) => (row.kind === "item" ? [row.item.path] : [])),
    [rows],
  );

  const [keyDelete, setKeyDelete] = useState<string[] | null>(null);
  const requestModeSwitch = useContext(ExplorerModeSwitch);
  // What the window-wide key listener below reads of the latest drawing.
  const shown = useRef({ flatList, offsets, requestModeSwitch });
  shown.current = { flatList, offsets, requestModeSwitch };

  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      pressedInside.current = !!area.current?.contains(event.target as Node);
    };
    // The row's own place in view after the selection moved by a key.
    const reveal = (path: string) => {
      const index = shown.current.flatList.indexOf(path);
      const box = area.current;
      if (index < 0 || !box) return;
      const top = shown.current.offsets[index]! + CONTENT_PADDING_TOP;
      const bottom = shown.current.offsets[index + 1]! + CONTENT_PADDING_TOP;
      if (top < box.scrollTop) box.scrollTop = top;
      else if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight;
    };
    const onListKey = (event: KeyboardEvent) => {
      const state = appStore.getState();
      const action = explorerKeyAction(event.key, shown.current.flatList, state.selectedPaths);
      if (!action) return;
      event.preventDefault();
      if (action.kind === "select") {
        state.setSelectedPaths([action.path]);
        reveal(action.path);
      } else if (action.kind === "rename") {
        reveal(action.path);
        setRenamingPath(action.path);
      } else if (action.kind === "delete") {
        setKeyDelete(action.paths);
      } else {
        const item = findExplorerItem(selectExplorerTree(state)?.root, action.path);
        if (item?.is_dir) void commands.toggleExplorerExpand(item.path);
        else if (item) openExplorerRecord(item, shown.current.requestModeSwitch);
      }
    };
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || isOverlayOpen()) return;
      // The list's own keys while the tree has the focus (a press on a row gives it); the clipboard's
      // also after a press inside.
      const focused = !!area.current?.contains(target);
      if (!event.ctrlKey && !event.metaKey && !event.altKey && !event.shiftKey) {
        if (focused) onListKey(event);
        return;
      }
      if (!focused && !pressedInside.current) return;
      const state = appStore.getState();
      if (state.selectedPaths.length === 0 || !event.ctrlKey) return;
      if (event.key === "c" || event.key === "x") {
        event.preventDefault();
        state.setClipboard(state.selectedPaths, event.key === "c" ? "copy" : "cut");
      } else if (event.key === "v") {
        event.preventDefault();
        if (state.clipboardItems.length === 0) return;
        const last = state.selectedPaths.at(-1)!;
        const item = findExplorerItem(selectExplorerTree(state)?.root, last);
        void pasteInto(item?.is_dir ? last : parentDirOf(last));
      }
    };
    // Before the window's own keys: Ctrl+C of selected items copies the items, not the record.
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey, true);
    };
  }, []);

  const background: MenuEntry[] = [
    { kind: "item", label: explorerText.newFolder, onSelect: () => appStore.getState().startCreatingFolder(root.path) },
    { kind: "item", label: explorerText.newKifu, onSelect: () => appStore.getState().startCreatingKifu(root.path) },
    { kind: "separator" },
    { kind: "item", label: explorerText.paste, disabled: clipboardEmpty, onSelect: () => void pasteInto(root.path) },
  ];
  const backToLeft = () => area.current?.scrollTo({ left: 0 });

  // The rows in view, and those holding an input wherever they are, so that typing survives a scroll.
  const { first, end } = visibleRowRange(offsets, view.scrollTop - CONTENT_PADDING_TOP, view.height);
  const drawn: number[] = [];
  rows.forEach((row, index) => {
    const inView = index >= first && index < end;
    const holdsInput = row.kind === "new" || (row.kind === "item" && row.item.path === renamingPath);
    if (inView || holdsInput) drawn.push(index);
  });
  return (
    <div className="explorer-tree" ref={area} data-scroll-navigation-ignore="" data-testid="explorer-tree" tabIndex={0} role="tree" aria-label={explorerText.heading}>
      <div
        className="explorer-tree-content"
        style={{ height: offsets[rows.length] + CONTENT_PADDING_TOP + CONTENT_PADDING_BOTTOM }}
        onClick={() => appStore.getState().clearSelection()}
        onContextMenu={(event) => {
          event.preventDefault();
          setMenuAt({ x: event.clientX, y: event.clientY });
        }}
      >
        {drawn.map((index) => {
          const row = rows[index];
          const top = offsets[index] + CONTENT_PADDING_TOP;
          if (row.kind === "empty") {
            return (
              <div key="empty" className="explorer-empty-folder" style={{ top }}>
                {explorerText.emptyFolder}
              </div>
            );
          }
          if (row.kind === "new") {
            return (
              <NewItemRow
                key={`new-${row.creating}`}
                kind={row.creating}
                parentPath={row.parentPath}
                depth={row.depth}
                siblingNames={row.siblingNames}
                top={top}
                onDone={backToLeft}
              />
            );
          }
          return (
            <ExplorerRow
              key={row.item.path}
              item={row.item}
              depth={row.depth}
              flatList={flatList}
              siblingNames={row.siblingNames}
              top={top}
              renaming={row.item.path === renamingPath}
              onRenaming={setRenamingPath}
            />
          );
        })}
      </div>
      {menuAt && <ContextMenu at={menuAt} entries={background} onClose={() => setMenuAt(null)} />}
      <ConfirmDialog
        open={keyDelete !== null}
        title={explorerText.removeTitle}
        description={deleteQuestion(keyDelete?.length ?? 0, lastPathComponent(keyDelete?.[0] ?? ""))}
        confirmLabel={explorerText.remove}
        destructive
        onConfirm={() => {
          const paths = keyDelete ?? [];
          setKeyDelete(null);
          void deleteItems(paths);
        }}
        onCancel={() => setKeyDelete(null)}
        testId="delete-dialog"
      />
    </div>
  );
}

// The tree's content: 8 px above the first row, 32 px below the last.
const CONTENT_PADDING_TOP = 8;
const CONTENT_PADDING_BOTTOM = 32;

// Where the tree is scrolled to and how high its view is, followed as the user scrolls and the
// pane is resized.
function useScrollView(area: React.RefObject<HTMLDivElement | null>) {
  const [view, setView] = useState({ scrollTop: 0, height: 0 });
  useLayoutEffect(() => {
    const element = area.current;
    if (!element) return;
    let frame = 0;
    const read = () => {
      frame = 0;
      setView((last) =>
        last.scrollTop === element.scrollTop && last.height === element.clientHeight
          ? last
          : { scrollTop: element.scrollTop, height: element.clientHeight },
      );
    };
    // Scroll events come faster than frames: one reading per frame.
    const onScroll = () => {
      if (frame === 0) frame = requestAnimationFrame(read);
    };
    read();
    element.addEventListener("scroll", onScroll, { passive: true });
    const resize = new ResizeObserver(read);
    resize.observe(element);
    return () => {
      if (frame !== 0) cancelAnimationFrame(frame);
      element.removeEventListener("scroll", onScroll);
      resize.disconnect();
    };
  }, [area]);
  return view;
}
