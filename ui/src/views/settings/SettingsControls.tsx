import { type ReactNode, useId } from "react";

// The pieces every settings page is built of: a section with its heading, a row with its label
// and control, and a switch.

export function SettingsSection(props: { heading: string; action?: ReactNode; loose?: boolean; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id}>
      <h3 id={id} className="settings-heading">
        <span>{props.heading}</span>
        {props.action}
      </h3>
      <div className={`settings-block${props.loose ? " loose" : ""}`}>{props.children}</div>
    </section>
  );
}

export function SettingsRow(props: { label: ReactNode; labelFor?: string; children: ReactNode; className?: string }) {
  return (
    <div className={`settings-row${props.className ? ` ${props.className}` : ""}`}>
      {props.labelFor ? <label htmlFor={props.labelFor}>{props.label}</label> : <span>{props.label}</span>}
      {props.children}
    </div>
  );
}

export function SettingsNote({ children }: { children: ReactNode }) {
  return <p className="settings-note">{children}</p>;
}

// A switch that shows the stored value; a change only sends, and the store brings the new value.
export function SettingSwitch(props: { label: string; checked: boolean; onChange(checked: boolean): void; disabled?: boolean }) {
  const id = useId();
  return (
    <SettingsRow label={props.label} labelFor={id}>
      <input
        id={id}
        type="checkbox"
        role="switch"
        className="switch"
        checked={props.checked}
        disabled={props.disabled}
        aria-checked={props.checked}
        onChange={(event) => props.onChange(event.target.checked)}
      />
    </SettingsRow>
  );
}
