import type { ReactNode } from "react";
import { clampToLimit, type FeedbackTextField } from "./feedbackSchema";

// The feedback form's text fields: a label row with the length counter at its right, the control
// (which never takes more than the field's limit) and the field's message under it.

export const fieldId = (field: string) => `feedback-${field}`;

interface FieldProps {
  field: FeedbackTextField;
  label: string;
  limit: number;
  placeholder: string;
  value: string;
  error?: string;
  onChange(value: string): void;
}

export function LengthCounter({ length, limit }: { length: number; limit: number }) {
  return (
    <span className="feedback-counter" data-testid="length-counter">
      {length} / {limit}
    </span>
  );
}

function FieldFrame({ field, label, limit, value, error, children }: Omit<FieldProps, "placeholder" | "onChange"> & { children: ReactNode }) {
  return (
    <div className="feedback-field" data-field={field}>
      <div className="feedback-label-row">
        <label htmlFor={fieldId(field)} className="feedback-label" data-invalid={error ? "" : undefined}>
          {label}
        </label>
        <LengthCounter length={value.length} limit={limit} />
      </div>
      {children}
      {error && (
        <p className="feedback-error" id={`${fieldId(field)}-error`} role="alert">
          {error}
        </p>
      )}
    </div>
  );
}

export function FeedbackTextareaField(props: FieldProps & { minHeight: number }) {
  return (
    <FieldFrame {...props}>
      <textarea
        id={fieldId(props.field)}
        name={props.field}
        className="textarea feedback-control"
        style={{ minHeight: props.minHeight }}
        value={props.value}
        maxLength={props.limit}
        placeholder={props.placeholder}
        aria-invalid={props.error ? "true" : undefined}
        aria-describedby={props.error ? `${fieldId(props.field)}-error` : undefined}
        onChange={(event) => props.onChange(clampToLimit(event.target.value, props.limit))}
      />
    </FieldFrame>
  );
}

// An address field stays a plain text control (with the e-mail keyboard): the browser's own e-mail
// input rewrites its value (trimming, converting domains), which would put the counter and the
// form's rules out of step with what is shown.
export function FeedbackInputField(props: FieldProps & { type?: "text" | "email" }) {
  return (
    <FieldFrame {...props}>
      <input
        id={fieldId(props.field)}
        name={props.field}
        className="input feedback-control"
        type="text"
        inputMode={props.type === "email" ? "email" : undefined}
        value={props.value}
        maxLength={props.limit}
        placeholder={props.placeholder}
        autoComplete={props.type === "email" ? "email" : "off"}
        aria-invalid={props.error ? "true" : undefined}
        aria-describedby={props.error ? `${fieldId(props.field)}-error` : undefined}
        onChange={(event) => props.onChange(clampToLimit(event.target.value, props.limit))}
      />
    </FieldFrame>
  );
}
