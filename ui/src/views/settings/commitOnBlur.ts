// The rule of a field that commits when it is left: it shows the typed text while there is one,
// else the stored value. Committing drops the typed text and hands on the field's text only when
// it differs from the stored value; Escape drops the typed text without committing.

export type Draft = string | null;

export function shownText(draft: Draft, value: string): string {
  return draft ?? value;
}

// What leaving the field (or Enter) does: the draft afterwards and the text to commit, if any.
export function commitDraft(draft: Draft, value: string): { draft: Draft; commit: string | null } {
  const text = shownText(draft, value);
  return { draft: null, commit: text !== value ? text : null };
}
