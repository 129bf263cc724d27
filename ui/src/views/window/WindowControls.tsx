import { useCallback, useEffect, useState } from "react";
import { commands } from "../../generated/commands";
import { errorText, log } from "../../log";
import { inBrowserTab } from "../../shell/shellKind";
import { windowShell } from "../../shell/windowShell";
import { callCommand } from "../../services/commandCall";
import { windowText } from "../../messages/windowText";
import { commonText } from "../../messages/commonText";

// Maximises the window, or restores it when it is maximised (the middle button, a double click on
// the title bar).
export async function toggleMaximized(): Promise<void> {
  await callCommand(() => commands.toggleMaximizeWindow(), "Failed to toggle maximize window");
}

// Minimise, maximise or restore, and close; the middle button follows the window's state. A browser
// tab has its own, which the page cannot work: there the program is ended by ファイル→終了.
export function WindowControls() {
  return inBrowserTab ? null : <WindowButtons />;
}

function WindowButtons() {
  const [maximized, setMaximized] = useState(false);
  const read = useCallback(() => {
    windowShell.isMaximized().then(
      (value) => setMaximized(value === true),
      () => undefined,
    );
  }, []);
  useEffect(() => {
    read();
    return windowShell.onResized(read);
  }, [read]);

  const minimize = async () => {
    await callCommand(() => commands.minimizeWindow(), "Failed to minimize window");
  };
  const toggle = async () => {
    await toggleMaximized();
    read();
  };
  const close = () => windowShell.requestClose().catch((error) => log.error(`Close window failed: ${errorText(error)}`));

  return (
    <div className="window-controls">
      <button type="button" className="window-control" aria-label={windowText.minimize} onClick={() => void minimize()}>
        <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M3 8h10" /></svg>
      </button>
      <button
        type="button"
        className="window-control"
        aria-label={maximized ? windowText.restore : windowText.maximize}
        data-testid="maximize-button"
        onClick={() => void toggle()}
      >
        {maximized ? (
          <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M5 3h8v8M3 5h8v8H3z" /></svg>
        ) : (
          <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M3 3h10v10H3z" /></svg>
        )}
      </button>
      <button type="button" className="window-control window-close" aria-label={commonText.close} onClick={() => void close()}>
        <svg viewBox="0 0 16 16" aria-hidden="true"><path d="M4 4l8 8M12 4l-8 8" /></svg>
      </button>
    </div>
  );
}
