import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { onConnection } from "./bridge";
import { installConsoleForwarding } from "./console";
import { errorText, log } from "./log";
import { suppressBrowserBehaviour } from "./services/browserBehaviour";
import { watchConnection } from "./services/connection";
import { eventService } from "./services/instances";
import { connectionStore } from "./store/connectionStore";
import { ConnectionLostNotice } from "./views/ConnectionLostNotice";
import { LoadingScreen } from "./views/LoadingScreen";
import { ErrorBoundary } from "./views/ErrorBoundary";
import { StartupErrorScreen } from "./views/StartupErrorScreen";

suppressBrowserBehaviour();
watchConnection({ onConnection, store: () => connectionStore.getState(), location: () => location, history });
installConsoleForwarding();

// "Loading..." until the first snapshot is in the store and the interface takes the window.
const root = createRoot(document.getElementById("root")!);
root.render(
  <>
    <LoadingScreen />
    <ConnectionLostNotice />
  </>,
);
// The interface's code is a module of its own: evaluated in a task apart from the page's start, and
// fetched while the event service connects.
const appRoot = import("./views/AppRoot").then((module) => module.AppRoot);
Promise.all([eventService.initEventService(), appRoot]).then(
  ([, AppRoot]) => {
    log.info("[interface] Event service initialized; rendering the interface");
    root.render(
      <StrictMode>
        <ErrorBoundary>
          <AppRoot />
        </ErrorBoundary>
        <ConnectionLostNotice />
      </StrictMode>,
    );
  },
  (error) => {
    log.error(`Failed to initialize event service: ${errorText(error)}`);
    root.render(
      <>
        <StartupErrorScreen message={error instanceof Error ? error.message : errorText(error)} />
        <ConnectionLostNotice />
      </>,
    );
  },
);
