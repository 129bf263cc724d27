import { useStore } from "zustand";
import { connectionText } from "../messages/connectionText";
import { reconnectPage } from "../services/connection";
import { connectionStore } from "../store/connectionStore";

// Covers the page once the backend is gone: what is shown beneath is no longer the backend's state.
export function ConnectionLostNotice() {
  const phase = useStore(connectionStore, (s) => s.phase);
  if (phase === "live") return null;
  if (phase === "stopped") return <ProgramStoppedPage />;
  const status =
    phase === "checking"
      ? connectionText.checking
      : phase === "unreachable"
        ? connectionText.unreachable
        : phase === "restarted"
          ? connectionText.restarted
          : null;
  return (
    <div className="connection-lost-backdrop">
      <div
        className="connection-lost"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="connection-lost-title"
        data-testid="connection-lost"
      >
        <h1 id="connection-lost-title">{connectionText.title}</h1>
        <p>{connectionText.body}</p>
        {status && (
          <p className="connection-lost-status" role="status" data-testid="connection-lost-status" data-phase={phase}>
            {status}
          </p>
        )}
        <button
          type="button"
          className="btn btn-default"
          disabled={phase === "checking"}
          onClick={() => void reconnectPage()}
        >
          {connectionText.reconnect}
        </button>
      </div>
    </div>
  );
}

// What the tab shows once the user has quit the program from it.
function ProgramStoppedPage() {
  return (
    <div className="connection-lost-backdrop program-stopped-backdrop">
      <div className="connection-lost" role="alertdialog" aria-modal="true" aria-labelledby="program-stopped-title" data-testid="program-stopped">
        <h1 id="program-stopped-title">{connectionText.stoppedTitle}</h1>
        <p>{connectionText.stoppedBody}</p>
      </div>
    </div>
  );
}
