import { useEffect, useState } from "react";
import { invoke, listen } from "./bridge";
import { positionText } from "./position";

type Status = { kind: "loading" } | { kind: "ready"; snapshot: unknown } | { kind: "failed"; error: string };

export function App() {
  const [status, setStatus] = useState<Status>({ kind: "loading" });
  const [updates, setUpdates] = useState<string[]>([]);

  useEffect(() => {
    const load = () =>
      invoke("get_snapshot")
        .then((snapshot) => {
          console.info("[interface] snapshot loaded");
          setStatus({ kind: "ready", snapshot });
        })
        .catch((error) => {
          console.error(`Failed to get snapshot: ${JSON.stringify(error)}`);
          setStatus({ kind: "failed", error: JSON.stringify(error) });
        });
    const stop = listen<{ updates: string[] }>("state-updated-event", (payload) => {
      console.info(`[EventService] state-updated-event: ${JSON.stringify(payload.updates ?? [])}`);
      setUpdates(payload.updates ?? []);
      void load();
    });
    void load();
    return stop;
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
