import { describe, expect, it } from "vitest";
import { initialAppState, type AppStoreState } from "./appStore";
import * as select from "./selectors";
import { analysis, appSnapshot, game, kifuEdit, review, workspace } from "./testSnapshots";

const empty: AppStoreState = initialAppState;
const loaded = (active = kifuEdit()): AppStoreState => ({ ...initialAppState, snapshot: appSnapshot(active) });

describe("derived values when their source is missing", () => {
  it.each([
    [select.selectActiveWorkspace, null],
    [select.selectBoard, null],
    [select.selectKifu, null],
    [select.selectMoveTreeNodes, {}],
    [select.selectIsFlipped, false],
    [select.selectIsOnMainline, true],
    [select.selectTurn, null],
    [select.selectLastMove, null],
    [select.selectCurrentNodeId, null],
    [select.selectChanged, false],
    [select.selectKifuRevision, 0],
    [select.selectNodeAnalyses, {}],
    [select.selectCurrentComment, ""],
    [select.selectSessionType, null],
    [select.selectValidationErrors, []],
    [select.selectGame, null],
    [select.selectAnalysis, null],
    [select.selectReview, null],
    [select.selectFile, null],
    [select.selectExplorer, null],
    [select.selectExplorerScanState, "Idle"],
    [select.selectExplorerSort, "NameAsc"],
    [select.selectBuiltinLevels, null],
    [select.selectShowBoardNumbers, true],
    [select.selectShowWinRateBar, true],
    [select.selectArrowDisplayMode, "All"],
    [select.selectAnimationEnabled, true],
    [select.selectAnimationDuration, 0.15],
    [select.selectAdvancedMode, false],
    [select.selectLogLevel, "Info"],
    [select.selectEvaluationThresholds, { even: 300, advantage: 800, superior: 1500 }],
    [select.selectWinRateConstant, 600],
    [select.selectConfirmAnalysisOverwrite, false],
    [select.selectSidebarRatio, null],
    [select.selectGraphExpanded, null],
  ] as [(s: AppStoreState) => unknown, unknown][])("%#: gives its default", (selector, expected) => {
    expect(selector(empty)).toEqual(expected);
  });

  it("answers one shared constant for empty lists and maps, so no component redraws for it", () => {
    const noSession = loaded({} as never);
    expect(select.selectNodeAnalyses(empty)).toBe(select.selectNodeAnalyses(noSession));
    expect(select.selectValidationErrors(empty)).toBe(select.selectValidationErrors(loaded()));
    expect(select.selectMoveTreeNodes(empty)).toBe(select.selectMoveTreeNodes(noSession));
  });

  it("builds the thresholds again only when one of them changes", () => {
    const a = loaded();
    const first = select.selectEvaluationThresholds(a);
    expect(select.selectEvaluationThresholds({ ...a })).toBe(first);
    const changed = { ...a, snapshot: { ...a.snapshot!, advanced_settings: { ...a.snapshot!.advanced_settings, threshold_even: 200 } } };
    expect(select.selectEvaluationThresholds(changed)).toEqual({ even: 200, advantage: 800, superior: 1500 });
  });
});

describe("derived values of a session", () => {
  it("reads the active workspace of each kind, and the kind's name", () => {
    expect(select.selectSessionType(loaded())).toBe("KifuEdit");
    expect(select.selectSessionType(loaded(game()))).toBe("Game");
    expect(select.selectGame(loaded(game()))).not.toBeNull();
    expect(select.selectReview(loaded(game()))).toBeNull();
    const withAnalyses = loaded(kifuEdit({ n: analysis("A", 1) }, review()));
    expect(select.selectNodeAnalyses(withAnalyses)).toEqual({ n: analysis("A", 1) });
    expect(select.selectCurrentNodeId(withAnalyses)).toBe("root");
  });

  it("isSessionChanged follows the active workspace's flag", () => {
    const changed = { KifuEdit: { workspace: workspace({}, { changed: true }), review: null } };
    expect(select.isSessionChanged({ settings: {}, active: changed } as never)).toBe(true);
    expect(select.isSessionChanged(loaded().snapshot!.session)).toBe(false);
    expect(select.isSessionChanged(null)).toBe(false);
  });

  it.each([
    [null, false],
    [review("Stopped"), false],
    [review({ Error: "ProcessExited" }), false],
    [review("Starting"), true],
    [review({ Thinking: {} } as never), true],
  ])("isReviewActive(%j) is %s", (state, expected) => {
    expect(select.isReviewActive(state)).toBe(expected);
  });
});
