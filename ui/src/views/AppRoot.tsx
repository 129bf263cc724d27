import { useEffect } from "react";
import { useStore } from "zustand";
import { appStore } from "../store/appStore";
import { AppToaster } from "../toast/AppToaster";
import { flushDeferredToasts } from "../toast/deferredToasts";
import { LoadingScreen } from "./LoadingScreen";
import { MainLayout } from "./MainLayout";

export function AppRoot() {
  const isInitialized = useStore(appStore, (s) => s.isInitialized);
  // After the toast host is in the tree: the toasts held since start-up are shown now.
  useEffect(() => flushDeferredToasts(), []);
  if (!isInitialized) return <LoadingScreen />;
  return (
    <>
      <MainLayout />
      <AppToaster />
    </>
  );
}
