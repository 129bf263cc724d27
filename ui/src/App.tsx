import { useEffect, useState } from "react";
import { commands, events, type AppSnapshot } from "./generated/commands";
import { positionText } from "./position";

type Status = { kind: "loading" } | { kind: "ready"; snapshot: AppSnapshot } | { kind: "failed"; error: string };

export function App() {
  const [status, setStatus] = useState<Status>({ kind: "loading" });
  const [updates, setUpdates] = useState<string[]>([]);

  useEffect(() => {
    const load = async () => {
      const result = await commands.getSnapshot();
      if (result.status === "ok") {
        console.info("[interface] snapshot loaded");
        setStatus({ kind: "ready", snapshot: result.data });
      } else {
        console.error(`Failed to get snapshot: ${JSON.stringify(result.error)}`);
        setStatus({ kind: "failed", error: JSON.stringify(result.error) });
      }
    };
    let stop: (() => void) | undefined;
    let stopped = false;
    void events.stateUpdatedEvent
      .listen(({ payload }) => {
        console.info(`[EventService] state-updated-event: ${JSON.stringify(payload.updates)}`);
        setUpdates(payload.updates);
        void load();
      })
      .then((remove) => {
        if (stopped) remove();
        else stop = remove;
      });
    void load();
    return () => {
      stopped = true;
      stop?.();
    };
  }, []);

  return (
    <main>
      <h1>盤翠</h1>
      {status.kind === "loading" && <p data-testid="status">読み込み中…</p>}
      {status.kind === "failed" && <p data-testid="status">{status.error}</p>}
      {status.kind === "ready" && (
        <>
          <p data-testid="status">ready</p>
          <pre data-testid="position">{positionText(status.snapshot) ?? "(no position)"}</pre>
        </>
      )}
      <p data-testid="updates">{updates.join(",")}</p>
    </main>
  );
}
