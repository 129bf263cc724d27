import { useStore } from "zustand";
import { updaterStore } from "../../store/updaterStore";
import { LineIcon } from "../common/LineIcon";
import { indicatorText, indicatorTooltip } from "../../messages/updateText";
import "./update.css";

// The title bar's notice of an update; a click opens the dialog in every phase, also over other
// dialogs.
export function UpdateIndicator() {
  const phase = useStore(updaterStore, (s) => s.phase);
  const progress = useStore(updaterStore, (s) => s.progress);
  const version = useStore(updaterStore, (s) => s.info?.version);
  const text = indicatorText(phase, progress);
  if (text === null) return null;
  return (
    <button
      type="button"
      className="titlebar-button update-indicator"
      data-testid="update-indicator"
      title={indicatorTooltip(version)}
      onClick={() => updaterStore.getState().openDialog()}
    >
      <LineIcon size={14}>
        <circle cx="12" cy="12" r="10" />
        <path d="M16 12l-4-4-4 4" />
        <path d="M12 16V8" />
      </LineIcon>
      {text}
    </button>
  );
}
