import { useStore } from "zustand";
import { settingsDialogStore } from "../store/settingsDialogStore";
import { laterView } from "./common/laterView";

// The views the page's start leaves closed: the dialogs and the panels of the sessions other than
// the record's own. Out of the start's bundle, the first frame waits for none of their code.
const wantedWhenOpen = (props: { open: boolean }) => props.open;

export const LaterSettingsDialogHost = laterView(
  () => import("./settings/SettingsDialog").then((module) => module.SettingsDialogHost),
  () => useStore(settingsDialogStore, (state) => state.open),
);
export const LaterAnalysisDialog = laterView(
  () => import("./analysis/AnalysisDialog").then((module) => module.AnalysisDialog),
  wantedWhenOpen,
);
export const LaterFeedbackDialog = laterView(
  () => import("./feedback/FeedbackDialog").then((module) => module.FeedbackDialog),
  wantedWhenOpen,
);
export const LaterGameInfoDialog = laterView(
  () => import("./kifu/GameInfoDialog").then((module) => module.GameInfoDialog),
  wantedWhenOpen,
);
export const LaterPathDialog = laterView(() => import("../files/PathDialog").then((module) => module.PathDialog));
export const LaterStartPositionEditPanel = laterView(() =>
  import("./start-position/StartPositionEditPanel").then((module) => module.StartPositionEditPanel),
);
export const LaterAnalysisProgressPanel = laterView(() =>
  import("./analysis/AnalysisProgressPanel").then((module) => module.AnalysisProgressPanel),
);
export const LaterGamePanel = laterView(() => import("./game/GamePanel").then((module) => module.GamePanel));

// Fetched while the page is idle after its start, so that a dialog opens as fast as before.
export function preloadLaterViews() {
  const views = [
    LaterSettingsDialogHost,
    LaterAnalysisDialog,
    LaterFeedbackDialog,
    LaterGameInfoDialog,
    LaterPathDialog,
    LaterStartPositionEditPanel,
    LaterAnalysisProgressPanel,
    LaterGamePanel,
  ];
  for (const view of views) void view.preload();
}
