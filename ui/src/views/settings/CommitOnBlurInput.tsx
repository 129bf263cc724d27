import { useState } from "react";
import { commitDraft, shownText, type Draft } from "./commitOnBlur";

// A field that commits when it is left or on Enter: it shows the typed text while there is one,
// else `value`, and hands on only a text that differs from `value`. Escape drops the typed text.
export function CommitOnBlurInput(props: {
  value: string;
  onCommit(text: string): void;
  type?: "text" | "number";
  min?: number;
  max?: number;
  placeholder?: string;
  disabled?: boolean;
  label?: string;
}) {
  const [draft, setDraft] = useState<Draft>(null);
  // The field's own text counts, so a blur that comes before the next render still commits it.
  const commit = (text: string) => {
    const next = commitDraft(text, props.value);
    setDraft(next.draft);
    if (next.commit !== null) props.onCommit(next.commit);
  };
  return (
    <input
      className="input commit-on-blur"
      type={props.type ?? "text"}
      min={props.min}
      max={props.max}
      placeholder={props.placeholder}
      disabled={props.disabled}
      aria-label={props.label}
      spellCheck={false}
      value={shownText(draft, props.value)}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={(event) => commit(event.currentTarget.value)}
      onKeyDown={(event) => {
        if (event.nativeEvent.isComposing) return;
        if (event.key === "Enter") {
          event.preventDefault();
          commit(event.currentTarget.value);
        } else if (event.key === "Escape" && draft !== null) {
          // The first Escape only drops the typed text; the next one closes the dialog.
          event.preventDefault();
          event.stopPropagation();
          setDraft(null);
        }
      }}
    />
  );
}
