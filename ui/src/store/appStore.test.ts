import { describe, expect, it } from "vitest";
import type { ReviewProgressSnapshot } from "../generated/commands";
import { createAppStore } from "./appStore";
import { selectNodeAnalyses, selectReview } from "./selectors";
import { analysis, appSnapshot, game, kifuEdit, review, session } from "./testSnapshots";

const shown = { n1: analysis("Tavum", 10) };

function storeWith(active = kifuEdit(shown, review())) {
  const store = createAppStore();
  store.getState().initialize(appSnapshot(active));
  return store;
}

const report = (extra: Partial<ReviewProgressSnapshot> = {}) =>
  ({
    review: review("Starting"),
    current_node_id: "n2",
    current_node_analysis: { depth: 7 },
    profile_name: "Tavum",
    ...extra,
  }) as ReviewProgressSnapshot;

describe("updateSession", () => {
  it.each([
    ["during a review, a snapshot without analyses keeps those shown", kifuEdit({}, review()), shown],
    ["after the review stopped, the backend's analyses replace them", kifuEdit({}, null), {}],
    ["during a review, a snapshot with analyses replaces them", kifuEdit({ n3: analysis("B", 3) }, review()), {
      n3: analysis("B", 3),
    }],
  ])("%s", (_what, next, expected) => {
    const store = storeWith();
    store.getState().updateSession(session(next));
    expect(selectNodeAnalyses(store.getState())).toEqual(expected);
    expect(selectReview(store.getState())).toEqual(
      "KifuEdit" in next ? next.KifuEdit.review : null,
    );
  });

  it("replaces a game with a kifu-edit session unchanged", () => {
    const store = storeWith(game());
    store.getState().updateSession(session(kifuEdit({}, review())));
    expect(selectNodeAnalyses(store.getState())).toEqual({});
  });

  it("drops an update that arrives before the first snapshot", () => {
    const store = createAppStore();
    store.getState().updateSession(session(kifuEdit()));
    store.getState().updateFile(appSnapshot().file);
    expect(store.getState().snapshot).toBeNull();
    expect(store.getState().isInitialized).toBe(false);
  });
});

describe("updateReviewProgress", () => {
  it("sets the current node's analysis and the review", () => {
    const store = storeWith();
    store.getState().updateReviewProgress(report());
    expect(selectNodeAnalyses(store.getState())).toEqual({ ...shown, n2: analysis("Tavum", 7) });
    expect(selectReview(store.getState())).toEqual(review("Starting"));
  });

  it("replaces an earlier analysis of the same node", () => {
    const store = storeWith();
    store.getState().updateReviewProgress(report({ current_node_id: "n1" }));
    expect(selectNodeAnalyses(store.getState())).toEqual({ n1: analysis("Tavum", 7) });
  });

  it("without an analysis updates only the review and keeps the analyses object", () => {
    const store = storeWith();
    const before = selectNodeAnalyses(store.getState());
    store.getState().updateReviewProgress(report({ current_node_analysis: null, review: review("Stopped") }));
    expect(selectNodeAnalyses(store.getState())).toBe(before);
    expect(selectReview(store.getState())?.phase).toBe("Stopped");
  });

  it("changes nothing while a game runs", () => {
    const store = storeWith(game());
    const before = store.getState().snapshot;
    store.getState().updateReviewProgress(report());
    expect(store.getState().snapshot).toBe(before);
  });
});

describe("clearNodeAnalysesCache", () => {
  it("empties the kifu-edit analyses and leaves other sessions alone", () => {
    const store = storeWith();
    store.getState().clearNodeAnalysesCache();
    expect(selectNodeAnalyses(store.getState())).toEqual({});
    const other = storeWith(game());
    const before = other.getState().snapshot;
    other.getState().clearNodeAnalysesCache();
    expect(other.getState().snapshot).toBe(before);
  });
});

describe("slice updates", () => {
  it("updateLayoutPrefs merges the given fields and keeps the others", () => {
    const store = storeWith();
    store.getState().updateLayoutPrefs({ sidebar_ratio: 0.5 });
    expect(store.getState().snapshot?.layout_prefs).toMatchObject({
      sidebar_ratio: 0.5,
      board_pane_split_ratio: 0.6,
      graph_expanded: true,
    });
  });

  it("a replaced slice leaves every other slice the same object", () => {
    const store = storeWith();
    const before = store.getState().snapshot!;
    store.getState().updateFile({ ...before.file, current: "/a.kif" });
    const after = store.getState().snapshot!;
    expect(after.file.current).toBe("/a.kif");
    expect(after.session).toBe(before.session);
    expect(after.layout_prefs).toBe(before.layout_prefs);
  });
});

describe("selection and clipboard", () => {
  const ordered = ["/a", "/b", "/c", "/d"];

  it.each([
    ["from before to", "/b", "/d", ["/b", "/c", "/d"]],
    ["from after to, still in list order", "/d", "/b", ["/b", "/c", "/d"]],
    ["one path missing: nothing", "/b", "/x", ["/a"]],
  ])("selectRange %s", (_what, from, to, expected) => {
    const store = createAppStore();
    store.getState().setSelectedPaths(["/a"]);
    store.getState().selectRange(from, to, ordered);
    expect(store.getState().selectedPaths).toEqual(expected);
    expect(store.getState().lastSelectedPath).toBe("/a");
  });

  it("toggleSelection removes a selected path and still makes it the anchor", () => {
    const store = createAppStore();
    store.getState().setSelectedPaths(["/a", "/b"]);
    store.getState().toggleSelection("/a");
    expect(store.getState()).toMatchObject({ selectedPaths: ["/b"], lastSelectedPath: "/a" });
    store.getState().toggleSelection("/c");
    expect(store.getState()).toMatchObject({ selectedPaths: ["/b", "/c"], lastSelectedPath: "/c" });
  });

  it("setSelectedPaths anchors on the last path, or none", () => {
    const store = createAppStore();
    store.getState().setSelectedPaths(["/a", "/b"]);
    expect(store.getState().lastSelectedPath).toBe("/b");
    store.getState().setSelectedPaths([]);
    expect(store.getState().lastSelectedPath).toBeNull();
  });

  it("setClipboard and clearClipboard", () => {
    const store = createAppStore();
    store.getState().setClipboard(["/a"], "cut");
    expect(store.getState()).toMatchObject({ clipboardItems: ["/a"], clipboardOperation: "cut" });
    store.getState().clearClipboard();
    expect(store.getState()).toMatchObject({ clipboardItems: [], clipboardOperation: null });
  });
});
