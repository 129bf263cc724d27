import { useEffect, useId, useRef, useState } from "react";
import type { EngineProfileEntry, OptionValue } from "../../generated/commands";
import { EngineInfoStatus } from "./EngineInfoStatus";
import { EngineOptionsEditor } from "./EngineOptionsEditor";
import { SettingsSection } from "./SettingsControls";
import { LockIcon, ResetIcon } from "./SettingsIcons";
import { settingsText } from "../../messages/settingsText";

// The selected profile: its name, its executable with what is known of the engine, and its options.
export function EngineProfileDetails(props: {
  profile: EngineProfileEntry;
  isDuplicate(text: string): boolean;
  onRename(name: string): void;
  onChoosePath(): void;
  onRetry(): void;
  onOptionChange(name: string, value: OptionValue): void;
  onResetOptions(): void;
}) {
  const { profile } = props;
  const [name, setName] = useState(profile.name);
  const [error, setError] = useState<string | null>(null);
  const nameId = useId();
  // Set by Escape: the field is then left without renaming.
  const cancelled = useRef(false);

  // A new selection or a new stored name replaces the typed one.
  useEffect(() => {
    setName(profile.name);
    setError(null);
  }, [profile.id, profile.name]);

  const leave = () => {
    const trimmed = name.trim();
    if (cancelled.current || trimmed === "" || error !== null) {
      cancelled.current = false;
      setName(profile.name);
      setError(null);
      return;
    }
    if (trimmed !== profile.name) props.onRename(trimmed);
  };

  return (
    <div className="engine-details">
      {profile.builtin && (
        <div className="engine-builtin-note">
          <LockIcon />
          <span>{settingsText.builtinNote}</span>
        </div>
      )}
      <SettingsSection heading={settingsText.profileName}>
        <input
          id={nameId}
          aria-label={settingsText.profileName}
          className="input engine-name-field"
          value={name}
          disabled={profile.builtin}
          aria-invalid={error ? "true" : undefined}
          onChange={(event) => {
            setName(event.target.value);
            setError(props.isDuplicate(event.target.value) ? settingsText.duplicateName : null);
          }}
          onBlur={leave}
          onKeyDown={(event) => {
            if (event.nativeEvent.isComposing) return;
            if (event.key === "Enter") {
              event.preventDefault();
              event.currentTarget.blur();
            } else if (event.key === "Escape") {
              event.preventDefault();
              event.stopPropagation();
              cancelled.current = true;
              event.currentTarget.blur();
            }
          }}
        />
        {error && (
          <p className="settings-error" role="alert">
            {error}
          </p>
        )}
      </SettingsSection>
      <SettingsSection heading={settingsText.engineChoice}>
        <div className="settings-row">
          <span className="engine-label">{settingsText.executable}</span>
          <button
            type="button"
            className="engine-path-box"
            data-testid="engine-path"
            disabled={profile.builtin}
            title={profile.path ?? undefined}
            onClick={props.onChoosePath}
          >
            {profile.path ? (
              <span className="engine-path-text">
                <bdi dir="ltr">{profile.path}</bdi>
              </span>
            ) : (
              <span className="settings-note">{settingsText.chooseFile}</span>
            )}
          </button>
        </div>
        <EngineInfoStatus profile={profile} onRetry={props.onRetry} />
      </SettingsSection>
      <SettingsSection
        heading={settingsText.options}
        action={
          <button type="button" className="btn btn-ghost btn-xs" onClick={props.onResetOptions}>
            <ResetIcon />
            {settingsText.resetOptions}
          </button>
        }
      >
        <EngineOptionsEditor profile={profile} onChange={props.onOptionChange} />
      </SettingsSection>
    </div>
  );
}
