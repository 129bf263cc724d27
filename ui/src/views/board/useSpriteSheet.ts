import { useEffect, useState } from "react";
import { log } from "../../log";
import type { SpriteSheet } from "../../board/images";

// The sheet's natural size, learnt once per path; nothing is drawn from it until it is known.
const known = new Map<string, SpriteSheet>();

export function useSpriteSheet(path: string | null): SpriteSheet | null {
  const [sheet, setSheet] = useState<SpriteSheet | null>(() => (path ? known.get(path) ?? null : null));
  useEffect(() => {
    if (!path) return setSheet(null);
    const cached = known.get(path);
    if (cached) return setSheet(cached);
    let live = true;
    const image = new Image();
    image.onload = () => {
      const value = { path, width: image.naturalWidth, height: image.naturalHeight };
      known.set(path, value);
      if (live) setSheet(value);
    };
    image.onerror = () => {
      log.error(`Failed to load sprite sheet: ${path}`);
      if (live) setSheet(null);
    };
    image.src = path;
    return () => {
      live = false;
    };
  }, [path]);
  return sheet && sheet.path === path ? sheet : null;
}
