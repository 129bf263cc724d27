import { useEffect, useMemo, useRef, useState } from "react";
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
import { explorerSortLabels, explorerSortOrder, explorerVisibleOrder, findExplorerItem, parentDirOf, sortExplorerItems } from "./explorerOrder";
import { pasteInto } from "./explorerActions";
import { ExplorerModeSwitch, ExplorerRow, NewItemRow } from "./ExplorerRow";
import { ModeTransitionConfirmDialog, useModeTransition } from "../session/useModeTransition";
import { idleReloadNotice, reloadNoticeStep, type ReloadEvent } from "./reloadNotice";

// The explorer: one working folder of record files as a tree, with the operations of a small
// file manager. The tree lives in the backend; this pane only shows it and sends commands.

export function ExplorerPane() {
  const tree = useStore(appStore, selectExplorerTree);
  const { requestModeSwitch, controller } = useModeTransition();
  return (
    <div className="explorer-pane" data-testid="explorer">
      <div className="explorer-heading">エクスプローラー</div>
      <ExplorerHeader />
      <ExplorerModeSwitch.Provider value={requestModeSwitch}>
        {tree?.root ? <ExplorerTreeView root={tree.root} /> : <div className="explorer-empty">フォルダが開かれていません</div>}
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
    try {
      const path = await fileDialogs.open({ directory: true, multiple: false, title: "ワーキングフォルダを選択" });
      if (!path) return;
      setBusy(true);
      const answer = await commands.openWorkingFolder(path);
      if (answer.status === "error") log.error(`Failed to open folder: ${errorText(answer.error)}`);
    } catch (error) {
      log.error(`Failed to open folder dialog: ${errorText(error)}`);
    } finally {
      setBusy(false);
    }
  };
  const closeFolder = async () => {
    setConfirmClose(false);
    setBusy(true);
    try {
      const answer = await commands.closeWorkingFolder();
      if (answer.status === "error") log.error(`Failed to close folder: ${errorText(answer.error)}`);
    } catch (error) {
      log.error(`Failed to close folder: ${errorText(error)}`);
    } finally {
      setBusy(false);
    }
  };
  const reload = async () => {
    setBusy(true);
    feed({ kind: "requested" });
    try {
      const answer = await commands.reloadExplorer();
      if (answer.status === "error") log.error(`Failed to reload explorer: ${errorText(answer.error)}`);
      feed({ kind: "answered", ok: answer.status === "ok" });
    } catch (error) {
      log.error(`Failed to reload explorer: ${errorText(error)}`);
      feed({ kind: "answered", ok: false });
    } finally {
      setBusy(false);
    }
  };
  const setSort = async (value: ExplorerSortType) => {
    const answer = await commands.setExplorerSortType(value);
    if (answer.status === "error") log.error(`Failed to set sort type: ${errorText(answer.error)}`);
  };

  if (!root) {
    return (
      <div className="explorer-header">
        <button type="button" className="btn btn-outline btn-sm explorer-open" disabled={busy} onClick={() => void openFolder()}>
          作業フォルダを開く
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
        title={`${root}\n\nクリックで別のフォルダを開く`}
        data-busy={busy ? "" : undefined}
        onClick={() => void openFolder()}
      >
        <span className="explorer-folder-path">{root}</span>
      </button>
      <DropdownMenu
        trigger="⇅"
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
        title="更新"
        aria-label="更新"
        disabled={busy || scanning}
        data-spinning={scanning ? "" : undefined}
        onClick={() => void reload()}
      >
        ⟳
      </button>
      <button
        type="button"
        className="btn btn-ghost explorer-icon-button"
        title="閉じる"
        aria-label="作業フォルダを閉じる"
        disabled={busy}
        onClick={() => setConfirmClose(true)}
      >
        ✕
      </button>
      <ConfirmDialog
        open={confirmClose}
        title="作業フォルダを閉じる"
        description="作業フォルダを閉じますか？"
        confirmLabel="閉じる"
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
  const flatList = useMemo(() => explorerVisibleOrder(root, sort), [root, sort]);
  const children = useMemo(() => sortExplorerItems(root.children, sort), [root, sort]);
  const siblingNames = useMemo(() => children.map((child) => child.name), [children]);

  useEffect(() => {
    const onPress = (event: PointerEvent) => {
      pressedInside.current = !!area.current?.contains(event.target as Node);
    };
    const onKey = (event: KeyboardEvent) => {
      const target = event.target as HTMLElement | null;
      if (target instanceof HTMLInputElement || target instanceof HTMLTextAreaElement || isOverlayOpen()) return;
      if (!area.current?.contains(target) && !pressedInside.current) return;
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
    window.addEventListener("pointerdown", onPress, true);
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("pointerdown", onPress, true);
      window.removeEventListener("keydown", onKey);
    };
  }, []);

  const background: MenuEntry[] = [
    { kind: "item", label: "新規フォルダ", onSelect: () => appStore.getState().startCreatingFolder(root.path) },
    { kind: "item", label: "新規棋譜", onSelect: () => appStore.getState().startCreatingKifu(root.path) },
    { kind: "separator" },
    { kind: "item", label: "貼り付け", disabled: clipboardEmpty, onSelect: () => void pasteInto(root.path) },
  ];
  const showFolderRow = creatingFolderIn === root.path;
  const showKifuRow = creatingKifuIn === root.path;
  return (
    <div className="explorer-tree" ref={area} data-scroll-navigation-ignore="" data-testid="explorer-tree">
      <div
        className="explorer-tree-content"
        onClick={() => appStore.getState().clearSelection()}
        onContextMenu={(event) => {
          event.preventDefault();
          setMenuAt({ x: event.clientX, y: event.clientY });
        }}
      >
        {showFolderRow && <NewItemRow kind="folder" parentPath={root.path} depth={0} siblingNames={siblingNames} onDone={() => area.current?.scrollTo({ left: 0 })} />}
        {showKifuRow && <NewItemRow kind="kifu" parentPath={root.path} depth={0} siblingNames={siblingNames} onDone={() => area.current?.scrollTo({ left: 0 })} />}
        {children.length === 0 && !showFolderRow && !showKifuRow && <div className="explorer-empty-folder">フォルダが空です</div>}
        {children.map((child) => (
          <ExplorerRow key={child.path} item={child} depth={0} flatList={flatList} siblingNames={siblingNames} />
        ))}
      </div>
      {menuAt && <ContextMenu at={menuAt} entries={background} onClose={() => setMenuAt(null)} />}
    </div>
  );
}
