import { useStore } from "zustand";
import { settingsDialogStore } from "../store/settingsDialogStore";
import { type LaterView, laterView } from "./common/laterView";

// The views the page's start leaves closed: the dialogs and the panels of the sessions other than
// the record's own. Out of the start's bundle, the first frame waits for none of their code.
const wantedWhenOpen = (props: { open: boolean }) => props.open;

// Each view made here, with its preload kept for the start's idle moment below.
const preloads: (() => Promise<unknown>)[] = [];
function later<P extends object>(...args: Parameters<typeof laterView<P>>): LaterView<P> {
  const view = laterView(...args);
  preloads.push(view.preload);
  return view;
}

export const LaterSettingsDialogHost = later(
  () => import("./settings/SettingsDialog").then((module) => module.SettingsDialogHost),
  () => useStore(settingsDialogStore, (state) => state.open),
);
export const LaterAnalysisDialog = later(
  () => import("./analysis/AnalysisDialog").then((module) => module.AnalysisDialog),
  wantedWhenOpen,
);
export const LaterFeedbackDialog = later(
  () => import("./feedback/FeedbackDialog").then((module) => module.FeedbackDialog),
  wantedWhenOpen,
);
export const LaterGameInfoDialog = later(
  () => import("./kifu/GameInfoDialog").then((module) => module.GameInfoDialog),
  wantedWhenOpen,
);
export const LaterPathDialog = later(() => import("../files/PathDialog").then((module) => module.PathDialog));
export const LaterStartPositionEditPanel = later(() =>
  import("./start-position/StartPositionEditPanel").then((module) => module.StartPositionEditPanel),
);
export const LaterAnalysisProgressPanel = later(() =>
  import("./analysis/AnalysisProgressPanel").then((module) => module.AnalysisProgressPanel),
);
export const LaterGamePanel = later(() => import("./game/GamePanel").then((module) => module.GamePanel));

// Fetched while the page is idle after its start, so that a dialog opens as fast as before.
export function preloadLaterViews() {
  for (const preload of preloads) void preload();
}
