import { useState } from "react";

// A move-number field that takes its value when the typing is done (on leaving the field or on
// Enter): clamped on every key, "4" on the way to "40" in a record that starts at move 36 would
// already have become 36.
export function RangeField(props: {
  label: string;
  value: string;
  minimum: number;
  maximum: number;
  placeholder?: string;
  onCommit(text: string): void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const commit = () => {
    if (draft === null) return;
    setDraft(null);
    props.onCommit(draft);
  };
  return (
    <label className="an-range-field">
      <span className="an-label">{props.label}</span>
      <input
        className="input an-range-input tabular"
        type="number"
        inputMode="numeric"
        aria-label={props.label}
        min={props.minimum}
        max={props.maximum}
        step={1}
        placeholder={props.placeholder}
        value={draft ?? props.value}
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) commit();
        }}
      />
    </label>
  );
}
