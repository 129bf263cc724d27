import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import "./theme/theme.css";
import "./theme/controls.css";
import "./theme/layout.css";
import "./theme/window.css";
import { onConnection } from "./bridge";
import { installConsoleForwarding } from "./console";
import { errorText, log } from "./log";
import { suppressBrowserBehaviour } from "./services/browserBehaviour";
import { watchConnection } from "./services/connection";
import { eventService } from "./services/instances";
import { connectionStore } from "./store/connectionStore";
import { AppRoot } from "./views/AppRoot";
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
eventService.initEventService().then(
  () => {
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
