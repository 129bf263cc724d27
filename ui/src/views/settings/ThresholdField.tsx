import { useId } from "react";

// One evaluation threshold: its label, a right-aligned number field, and its description below.
export function ThresholdField(props: {
  id: string;
  label: string;
  description: string;
  value: string;
  hasError: boolean;
  onChange(text: string): void;
  onBlur(): void;
}) {
  const descriptionId = useId();
  return (
    <div>
      <div className="settings-row">
        <label htmlFor={props.id}>{props.label}</label>
        <input
          id={props.id}
          type="number"
          min={1}
          className="input settings-number"
          value={props.value}
          aria-invalid={props.hasError ? "true" : undefined}
          aria-describedby={descriptionId}
          onChange={(event) => props.onChange(event.target.value)}
          onBlur={props.onBlur}
        />
      </div>
      <p id={descriptionId} className="settings-note">
        {props.description}
      </p>
    </div>
  );
}
