import { useEffect } from "react";
import { useStore } from "zustand";
import { FileActionDialogs, PageDialogs } from "../files/FileDialogs";
import { fileActions } from "../files/instances";
import { appStore } from "../store/appStore";
import { AppToaster } from "../toast/AppToaster";
import { flushDeferredToasts } from "../toast/deferredToasts";
import { LoadingScreen } from "./LoadingScreen";
import { MainLayout } from "./MainLayout";
import { LaterSettingsDialogHost, preloadLaterViews } from "./laterViews";
import { UpdateDialog } from "./update/UpdateDialog";
import { whenIdle } from "./common/whenIdle";
import { useStartupUpdateCheck } from "./update/useStartupUpdateCheck";
import { useAutoSave, useCloseRequest, useLeaveQuestion, useWindowTitle } from "./window/windowHooks";

// The window-wide file behaviour lives here, beside the layout, for the page's whole life.
function WindowBehaviour() {
  useWindowTitle();
  useCloseRequest(fileActions);
  useLeaveQuestion();
  useAutoSave();
  return null;
}

export function AppRoot() {
  const isInitialized = useStore(appStore, (s) => s.isInitialized);
  useStartupUpdateCheck();
  // After the toast host is in the tree: the toasts held since start-up are shown now.
  useEffect(() => flushDeferredToasts(), []);
  // After the first frame: the closed views' code is fetched then, not in the start's way (a short
  // wait stands in for an idle moment where the browser tells none).
  useEffect(() => (isInitialized ? whenIdle(preloadLaterViews, { timeoutMs: 2000, withoutIdleMs: 300 }) : undefined), [isInitialized]);
  if (!isInitialized) return <LoadingScreen />;
  return (
    <>
      <WindowBehaviour />
      <MainLayout />
      <FileActionDialogs actions={fileActions} />
      <LaterSettingsDialogHost />
      <UpdateDialog />
      <PageDialogs />
      <AppToaster />
    </>
  );
}
