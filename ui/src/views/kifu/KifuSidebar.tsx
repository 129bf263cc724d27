import { type ReactNode, type RefObject, useEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import { commands } from "../../generated/commands";
import { appStore } from "../../store/appStore";
import {
  selectDiagramExpanded,
  selectDiagramPanelSplitRatio,
  selectGraphExpanded,
  selectGraphPanelSplitRatio,
  selectCurrentIndex,
  selectCurrentNodeId,
  selectMoveListItems,
  selectMoveTreeNodes,
  selectNodeAnalyses,
  selectRecordKey,
  selectSessionType,
} from "../../store/selectors";
import { ExplorerPane } from "../explorer/ExplorerPane";
import { CollapsibleSplitPanel } from "./CollapsibleSplitPanel";
import { EvaluationGraph } from "./EvaluationGraph";
import { assignProfileColors, collectReviewProfiles, currentProfileOf } from "./graphData";
import { MoveTreeDiagram } from "./MoveTreeDiagram";
import { navigateTo } from "./navigation";
import { Folder, ScrollText } from "./KifuIcons";
import { MoveList } from "./MoveList";
import "./kifu.css";
import { kifuText } from "../../messages/kifuText";

// The right sidebar: the kifu tab (move list over the collapsible diagram, over the collapsible
// graph) and the explorer tab. Open flags and split sizes are layout preferences: the store takes
// each change at once and the backend is told without waiting, since it announces none of them.

type Tab = "kifu" | "explorer";

const ratioPercent = (ratio: number | null) => (ratio === null || !Number.isFinite(ratio) ? null : ratio * 100);

function useExpandedFlag(stored: boolean | null, key: "graph_expanded" | "diagram_expanded") {
  const [local, setLocal] = useState<boolean | null>(null);
  const change = (expanded: boolean) => {
    setLocal(expanded);
    appStore.getState().updateLayoutPrefs({ [key]: expanded });
    void (key === "graph_expanded" ? commands.updateGraphExpanded(expanded) : commands.updateDiagramExpanded(expanded)).catch(
      () => undefined,
    );
  };
  return [local ?? stored ?? false, change] as const;
}

function commitRatio(key: "graph_panel_split_ratio" | "diagram_panel_split_ratio", size: number) {
  const ratio = size / 100;
  appStore.getState().updateLayoutPrefs({ [key]: ratio });
  void (key === "graph_panel_split_ratio"
    ? commands.updateGraphPanelSplitRatio(ratio)
    : commands.updateDiagramPanelSplitRatio(ratio)
  ).catch(() => undefined);
}

export function KifuDiagramPanel(props: { expanded: boolean; onExpandedChange(expanded: boolean): void; diagram: ReactNode }) {
  const ratio = useStore(appStore, selectDiagramPanelSplitRatio);
  return (
    <CollapsibleSplitPanel
      testId="diagram-split"
      top={
        <div className="kifu-list-column">
          <div className="kifu-heading">{kifuText.record}</div>
          <div className="kifu-list-body">
            <MoveList />
          </div>
        </div>
      }
      bottom={props.diagram}
      bottomTitle={kifuText.diagram}
      expanded={props.expanded}
      onExpandedChange={props.onExpandedChange}
      defaultTopSize={60}
      topSizeOverride={ratioPercent(ratio)}
      onTopSizeCommit={(size) => commitRatio("diagram_panel_split_ratio", size)}
      minTopSize={20}
      minBottomSize={20}
    />
  );
}

// What the graph remembers across its expansions (it is created anew on each): the colour given to
// each review profile, and the last profile seen at a current node, followed while it is folded too.
type GraphMemory = { colours: ReadonlyMap<string, string>; lastProfile: string | null };

const lastProfileSeen = (memory: GraphMemory, state: ReturnType<typeof appStore.getState>) =>
  (memory.lastProfile = currentProfileOf(selectNodeAnalyses(state), selectCurrentNodeId(state), memory.lastProfile));

// The sidebar itself reads none of the record: a step changes the current row, which only the
// list, the diagram and the graph show, each reading it for itself.
function useGraphMemory() {
  const memory = useRef<GraphMemory>({ colours: new Map(), lastProfile: null });
  useEffect(() => {
    lastProfileSeen(memory.current, appStore.getState());
    return appStore.subscribe((state) => void lastProfileSeen(memory.current, state));
  }, []);
  return memory;
}

// The graph's points, made only while the graph is shown: a long record has as many as its line has
// moves, and the graph starts folded.
function ShownGraph({ memory }: { memory: RefObject<GraphMemory> }) {
  const items = useStore(appStore, selectMoveListItems);
  const currentIndex = useStore(appStore, selectCurrentIndex);
  const rootId = useStore(appStore, selectRecordKey);
  const nodes = useStore(appStore, selectMoveTreeNodes);
  const currentId = useStore(appStore, selectCurrentNodeId);
  const analyses = useStore(appStore, selectNodeAnalyses);
  const sessionType = useStore(appStore, selectSessionType);
  // The profiles depend on the tree's shape, which a step leaves as it was.
  const colours = useMemo(() => {
    const tree = rootId === null ? null : { root_id: rootId, nodes, current_id: currentId ?? rootId };
    memory.current.colours = assignProfileColors(collectReviewProfiles(tree, analyses), memory.current.colours);
    return memory.current.colours;
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the root and the nodes stand for the tree
  }, [rootId, nodes, analyses]);
  const currentProfile = currentProfileOf(analyses, currentId, memory.current.lastProfile);
  const clickable = sessionType !== "StartPositionEdit" && sessionType !== "Game";
  const points = useMemo(() => (items ?? []).map((item, index) => ({ nodeId: item.node_id, index })), [items]);
  return (
    <EvaluationGraph
      points={points}
      analyses={analyses}
      colours={colours}
      currentProfile={currentProfile}
      currentIndex={currentIndex}
      onPointClick={clickable ? graphPointClicked : undefined}
    />
  );
}

const graphPointClicked = (_: number, nodeId: string) => void navigateTo(nodeId, "None", "Failed to navigate to node");

export function KifuSidebar() {
  const [tab, setTab] = useState<Tab>("kifu");
  const graphMemory = useGraphMemory();
  const [graphExpanded, setGraphExpanded] = useExpandedFlag(useStore(appStore, selectGraphExpanded), "graph_expanded");
  const [diagramExpanded, setDiagramExpanded] = useExpandedFlag(useStore(appStore, selectDiagramExpanded), "diagram_expanded");
  const graphRatio = useStore(appStore, selectGraphPanelSplitRatio);
  const tabButton = (value: Tab, label: string, icon: ReactNode) => (
    <button
      type="button"
      role="tab"
      className="kifu-tab"
      aria-selected={tab === value}
      aria-label={label}
      title={label}
      data-testid={`sidebar-tab-${value}`}
      onClick={() => setTab(value)}
    >
      {icon}
    </button>
  );
  return (
    <aside className="kifu-side-panel" data-testid="sidebar">
      <div className="kifu-tabs" role="tablist">
        {tabButton("kifu", kifuText.record, <ScrollText />)}
        {tabButton("explorer", kifuText.explorer, <Folder />)}
      </div>
      <div className="kifu-tab-body" role="tabpanel">
        {tab === "kifu" ? (
          <CollapsibleSplitPanel
            testId="graph-split"
            top={<KifuDiagramPanel expanded={diagramExpanded} onExpandedChange={setDiagramExpanded} diagram={<MoveTreeDiagram />} />}
            bottom={<ShownGraph memory={graphMemory} />}
            bottomTitle={kifuText.graph}
            expanded={graphExpanded}
            onExpandedChange={setGraphExpanded}
            defaultTopSize={70}
            topSizeOverride={ratioPercent(graphRatio)}
            onTopSizeCommit={(size) => commitRatio("graph_panel_split_ratio", size)}
            minTopSize={20}
            minBottomSize={20}
          />
        ) : (
          <div className="kifu-explorer">
            <ExplorerPane />
          </div>
        )}
      </div>
    </aside>
  );
}
