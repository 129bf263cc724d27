import type { EngineProfileEntry } from "../../generated/commands";
import { fetchedInfo } from "./engineProfileRules";
import { settingsText } from "../../messages/settingsText";

// What is known of the selected profile's engine: its name and author, or why they are not known.
export function EngineInfoStatus({ profile, onRetry }: { profile: EngineProfileEntry; onRetry(): void }) {
  const retry = (
    <button type="button" className="btn btn-outline btn-xs" onClick={onRetry}>
      {settingsText.refetch}
    </button>
  );
  const fetched = fetchedInfo(profile.info);
  if (fetched) {
    return (
      <dl className="engine-info" data-testid="engine-info">
        <div>
          <dt>{settingsText.engineName}</dt>
          <dd>{fetched.engine_name}</dd>
        </div>
        {fetched.author ? (
          <div>
            <dt>{settingsText.author}</dt>
            <dd>{fetched.author}</dd>
          </div>
        ) : null}
      </dl>
    );
  }
  if (profile.info === "PathNotSet") {
    return profile.builtin ? (
      <p className="engine-fetch-status settings-error" data-testid="engine-info">{settingsText.reinstall}</p>
    ) : (
      <p className="engine-fetch-status settings-note" data-testid="engine-info">{settingsText.chooseExecutable}</p>
    );
  }
  if (profile.info === "FailedToFetch") {
    return (
      <div className="engine-fetch-status failed" data-testid="engine-info">
        <p className="settings-error">{profile.builtin ? settingsText.reinstall : settingsText.infoFailed}</p>
        {retry}
      </div>
    );
  }
  return (
    <p className="engine-fetch-status settings-note" data-testid="engine-info">{settingsText.fetchingInfo}</p>
  );
}
