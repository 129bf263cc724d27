import type { EngineProfileEntry, OptionKind, OptionValue } from "../../generated/commands";
import { CommitOnBlurInput } from "./CommitOnBlurInput";
import { BUILTIN_EDITABLE_OPTIONS, fetchedInfo, shownOption, sortedOptionNames, spinValueOf } from "./engineProfileRules";
import { settingsText } from "../../messages/settingsText";

// The options the engine declared, each with its control and any warning about its set value.
export function EngineOptionsEditor(props: {
  profile: EngineProfileEntry;
  onChange(name: string, value: OptionValue): void;
}) {
  const { profile } = props;
  const fetched = fetchedInfo(profile.info);
  if (!fetched) return <p className="settings-note">{settingsText.fetchInfoFirst}</p>;
  const options = fetched.options ?? {};
  const names = sortedOptionNames(options);
  if (names.length === 0) return <p className="settings-note">{settingsText.noOptions}</p>;
  return (
    <div className="engine-options" data-testid="engine-options">
      {profile.builtin && <p className="settings-note">{settingsText.builtinOptionsNote}</p>}
      {names.map((name) => {
        const warning = profile.option_warnings?.[name];
        return (
          <div key={name} className="engine-option-row" data-option={name}>
            <span className="engine-option-name" title={name}>
              {name}
            </span>
            <span className="engine-option-control">
              {warning && <span className="settings-error">{warning === "Unsupported" ? settingsText.unsupported : settingsText.invalidValue}</span>}
              <EngineOptionField
                name={name}
                kind={options[name]}
                value={profile.option_values?.[name]}
                disabled={profile.builtin && !BUILTIN_EDITABLE_OPTIONS.includes(name)}
                onChange={(value) => props.onChange(name, value)}
              />
            </span>
          </div>
        );
      })}
    </div>
  );
}

export function EngineOptionField(props: {
  name: string;
  kind: OptionKind;
  value: OptionValue | undefined;
  disabled: boolean;
  onChange(value: OptionValue): void;
}) {
  const shown = shownOption(props.kind, props.value);
  switch (shown.kind) {
    case "Check":
      return (
        <span className="engine-option-switch">
          <input
            type="checkbox"
            role="switch"
            className="switch"
            aria-label={props.name}
            checked={shown.value}
            disabled={props.disabled}
            onChange={(event) => props.onChange({ Bool: event.target.checked })}
          />
        </span>
      );
    case "Spin":
      return (
        <CommitOnBlurInput
          type="number"
          label={props.name}
          value={String(shown.value)}
          min={shown.min ?? undefined}
          max={shown.max ?? undefined}
          disabled={props.disabled}
          onCommit={(text) => {
            const value = spinValueOf(text);
            if (value !== null) props.onChange({ Int: value });
          }}
        />
      );
    case "Combo":
      return (
        <select
          className="select-trigger settings-select engine-option-select"
          aria-label={props.name}
          value={shown.value}
          disabled={props.disabled}
          onChange={(event) => props.onChange({ Str: event.target.value })}
        >
          {!shown.vars.includes(shown.value) && <option value={shown.value}>{shown.value}</option>}
          {shown.vars.map((entry) => (
            <option key={entry} value={entry}>
              {entry}
            </option>
          ))}
        </select>
      );
    case "String":
    case "Filename":
      return (
        <CommitOnBlurInput
          label={props.name}
          value={shown.value}
          placeholder={shown.kind === "Filename" ? settingsText.filePathPlaceholder : undefined}
          disabled={props.disabled}
          onCommit={(text) => props.onChange({ Str: text })}
        />
      );
    case "Button":
      // An option value has no form for a button press, so the button is shown and sends nothing.
      return (
        <button type="button" className="btn btn-outline btn-xs engine-option-button" disabled={props.disabled}>
          {settingsText.run}
        </button>
      );
  }
}
