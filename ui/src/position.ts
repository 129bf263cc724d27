// The text of the current position, found in a snapshot without knowing its whole shape: the first
// string under a key that names an SFEN.
export function positionText(snapshot: unknown): string | undefined {
  const seen = new Set<unknown>();
  const walk = (value: unknown): string | undefined => {
    if (value === null || typeof value !== "object" || seen.has(value)) return undefined;
    seen.add(value);
    for (const [key, member] of Object.entries(value as Record<string, unknown>)) {
      if (typeof member === "string" && /sfen/i.test(key)) return member;
    }
    for (const member of Object.values(value as Record<string, unknown>)) {
      const found = walk(member);
      if (found !== undefined) return found;
    }
    return undefined;
  };
  return walk(snapshot);
}
