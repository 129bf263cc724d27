import type { EngineInfo, EngineProfileEntry, OptionKind, OptionValue } from "../../generated/commands";

// The rules of the engine profiles page that need no screen: the selection as the list changes,
// the neighbour taken after a removal, names in use, each profile's mark and the option values.

type Listed = Pick<EngineProfileEntry, "id" | "name">;

// The selection after the list changed: none for an empty list, the first profile (the built-in
// one) when nothing is selected or the selected one is gone, otherwise unchanged.
export function reconcileSelection(profiles: Listed[], selected: string | null): string | null {
  if (profiles.length === 0) return null;
  if (selected === null || !profiles.some((profile) => profile.id === selected)) return profiles[0].id;
  return selected;
}

// The profile to select once `removed` is gone: the one after it, else the one before, else none.
export function neighbourAfterRemoval(profiles: Listed[], removed: string): string | null {
  const at = profiles.findIndex((profile) => profile.id === removed);
  if (at < 0) return null;
  return profiles[at + 1]?.id ?? profiles[at - 1]?.id ?? null;
}

// The selection once a removal succeeded: the neighbour when the removed profile was selected.
export function selectionAfterRemoval(selected: string | null, removed: string, neighbour: string | null): string | null {
  return selected === removed ? neighbour : selected;
}

// Whether `text` names another profile: trimmed, not empty, not the profile's own name, and in use.
export function isDuplicateName(text: string, currentName: string, profiles: Listed[]): boolean {
  const name = text.trim();
  return name !== "" && name !== currentName && profiles.some((profile) => profile.name === name);
}

export type ProfileStatus = "none" | "error" | "warning" | "ok";

export function profileStatus(entry: Pick<EngineProfileEntry, "info" | "option_warnings"> | undefined): ProfileStatus {
  if (!entry) return "none";
  if (entry.info === "FailedToFetch") return "error";
  if (Object.keys(entry.option_warnings ?? {}).length > 0) return "warning";
  return "ok";
}

export type FetchedInfo = Extract<EngineInfo, { Fetched: unknown }>["Fetched"];

export function fetchedInfo(info: EngineInfo): FetchedInfo | null {
  return typeof info === "object" && info !== null && "Fetched" in info ? info.Fetched : null;
}

// Option names in the order a reader expects: case and accents do not count.
export function sortedOptionNames(options: Record<string, unknown>): string[] {
  return Object.keys(options).sort((a, b) => a.localeCompare(b, undefined, { sensitivity: "base" }));
}

// The built-in engine lets the user change these two options only.
export const BUILTIN_EDITABLE_OPTIONS = ["Threads", "USI_Hash"];

export type OptionShown =
  | { kind: "Check"; value: boolean }
  | { kind: "Spin"; value: number; min: number | null; max: number | null }
  | { kind: "Combo"; value: string; vars: string[] }
  | { kind: "String" | "Filename"; value: string }
  | { kind: "Button" };

// What an option's control shows: the set value of the matching type, else the kind's default,
// else the kind's fallback.
export function shownOption(kind: OptionKind, set: OptionValue | undefined): OptionShown {
  const bool = set && "Bool" in set ? set.Bool : undefined;
  const int = set && "Int" in set ? set.Int : undefined;
  const str = set && "Str" in set ? set.Str : undefined;
  if ("Check" in kind) return { kind: "Check", value: bool ?? kind.Check.default ?? false };
  if ("Spin" in kind) {
    const { default: fallback, min, max } = kind.Spin;
    return { kind: "Spin", value: int ?? fallback ?? 0, min: min ?? null, max: max ?? null };
  }
  if ("Combo" in kind) return { kind: "Combo", value: str ?? kind.Combo.default ?? "", vars: kind.Combo.vars ?? [] };
  if ("String" in kind) return { kind: "String", value: str ?? kind.String.default ?? "" };
  if ("Filename" in kind) return { kind: "Filename", value: str ?? kind.Filename.default ?? "" };
  return { kind: "Button" };
}

// A spin field's committed text as the integer at its start; null when it does not start with one.
// The value is not held to the option's range: the backend marks a value out of range itself.
export function spinValueOf(text: string): number | null {
  const value = Number.parseInt(text, 10);
  return Number.isSafeInteger(value) ? value : null;
}

// The whole option map sent for one changed option.
export function withOptionValue(
  values: Record<string, OptionValue>,
  name: string,
  value: OptionValue,
): Record<string, OptionValue> {
  return { ...values, [name]: value };
}

// The user profiles' ids with `dragged` moved to the place of `over`.
export function movedOrder(ids: string[], dragged: string, over: string): string[] {
  const from = ids.indexOf(dragged);
  const to = ids.indexOf(over);
  if (from < 0 || to < 0 || from === to) return ids;
  const next = [...ids];
  next.splice(from, 1);
  next.splice(to, 0, dragged);
  return next;
}
