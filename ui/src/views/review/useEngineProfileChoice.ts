import { useEffect, useMemo, useState } from "react";
import { useStore } from "zustand";
import { commands, type EngineProfileEntry } from "../../generated/commands";
import { errorText, log } from "../../log";
import { engineStatusOf } from "../../messages/errorText";
import { appStore } from "../../store/appStore";
import { chooseEngineProfile } from "./reviewLogic";

const NO_PROFILES: EngineProfileEntry[] = [];

// The engine profile a panel works with, by name, as sessions name their engine. A newly chosen
// profile has its engine asked for its information, so one never fetched is fetched when chosen.
export function useEngineProfileChoice({ enabled = true, initialProfile }: { enabled?: boolean; initialProfile?: string | null } = {}) {
  const profiles = useStore(appStore, (s) => s.snapshot?.engine_profiles?.profiles ?? NO_PROFILES);
  const [chosen, setSelectedProfile] = useState<string | null>(null);
  const profileNames = useMemo(() => profiles.map((p) => p.name), [profiles]);
  const engineProfiles = useMemo(() => Object.fromEntries(profiles.map((p) => [p.name, p])) as Record<string, EngineProfileEntry>, [profiles]);
  const selectedProfile = enabled ? chooseEngineProfile(profileNames, chosen, initialProfile) : chosen;
  useEffect(() => {
    if (enabled && selectedProfile !== chosen) setSelectedProfile(selectedProfile);
  }, [enabled, selectedProfile, chosen]);
  const entry = selectedProfile !== null && Object.hasOwn(engineProfiles, selectedProfile) ? engineProfiles[selectedProfile] : undefined;
  const id = entry?.id ?? null;
  useEffect(() => {
    if (!enabled || id === null) return;
    commands.checkEngineProfileInfo(id).catch((error) => log.error(`Failed to check engine profile info: ${errorText(error)}`));
  }, [enabled, id]);
  return {
    profileNames,
    selectedProfile,
    setSelectedProfile,
    engineStatus: entry ? engineStatusOf(entry.info, entry.builtin) : null,
    hasProfiles: profileNames.length > 0,
    engineProfiles,
  };
}
