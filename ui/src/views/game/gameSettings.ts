import type {
  BoardCells,
  EngineProfileEntry,
  GameConfig,
  GameEngineConfig,
  Handicap,
  ImpasseRule,
  PlayerType,
} from "../../generated/commands";
import { engineStatusOf, type EngineStatus } from "../../messages/errorText";
import { handicapNames } from "../../messages/handicapNames";
import { sideNamesFor, type SideNames } from "../../messages/commonText";
import { gameText, minutesText, secondsText } from "../../messages/gameText";

// What the game dialog decides without drawing anything: its option tables, the time settings kept
// in the page's storage, the `GameConfig` it sends and whether "対局開始" may be pressed.

export type PlayerChoice = "human" | "engine";
export type StartChoice = "hirate" | "current" | "handicap";
export type ExpiryMode = "sudden_death" | "byoyomi" | "fischer";

export interface TimeSettings {
  blackMainTimeMinutes: number;
  whiteMainTimeMinutes: number;
  expiryMode: ExpiryMode;
  byoyomiSeconds: number;
  incrementSeconds: number;
}

export interface GameChoices {
  blackPlayer: PlayerChoice;
  whitePlayer: PlayerChoice;
  blackProfile: string;
  whiteProfile: string;
  start: StartChoice;
  handicap: Handicap;
  impasseRule: ImpasseRule;
  time: TimeSettings;
  ponder: boolean;
}

export const TIME_SETTINGS_KEY = "game-time-settings-v1";
export const PONDER_KEY = "game-ponder-enabled-v1";

// The engines are told of an unlimited side as a day of main time.
export const UNLIMITED_MAIN_TIME_MS = 86_400_000;
export const UNLIMITED = -1;

export interface Option<T> {
  value: T;
  label: string;
}

export const mainTimeOptions: readonly Option<number>[] = [
  { value: UNLIMITED, label: gameText.unlimited },
  { value: 0, label: minutesText(0) },
  { value: 1, label: minutesText(1) },
  { value: 2, label: minutesText(2) },
  { value: 3, label: minutesText(3) },
  { value: 5, label: minutesText(5) },
  { value: 10, label: minutesText(10) },
  { value: 15, label: minutesText(15) },
  { value: 30, label: minutesText(30) },
  { value: 60, label: gameText.oneHour },
];

const seconds = (values: number[]): Option<number>[] => values.map((value) => ({ value, label: secondsText(value) }));
export const byoyomiOptions: readonly Option<number>[] = seconds([5, 10, 15, 30, 60]);
export const incrementOptions: readonly Option<number>[] = seconds([1, 2, 3, 5, 10, 15, 30, 60]);

export const expiryOptions: readonly Option<ExpiryMode>[] = [
  { value: "sudden_death", label: gameText.suddenDeath },
  { value: "byoyomi", label: gameText.byoyomi },
  { value: "fischer", label: gameText.fischer },
];

// The handicaps a game can start from: every one the record's information lists, but the even
// game (its own choice) and "その他", which has no start position.
const gameHandicaps: readonly Handicap[] = [
  "DroppedKY",
  "DroppedKYR",
  "DroppedKA",
  "DroppedHI",
  "DroppedHIKY",
  "Dropped2",
  "Dropped3",
  "Dropped4",
  "Dropped5",
  "Dropped5L",
  "Dropped6",
  "Dropped7L",
  "Dropped7R",
  "Dropped8",
  "Dropped10",
];
export const handicapOptions: readonly Option<Handicap>[] = gameHandicaps.map((value) => ({
  value,
  label: handicapNames[value],
}));

export const startOptions: readonly Option<StartChoice>[] = [
  { value: "hirate", label: gameText.evenStart },
  { value: "current", label: gameText.currentPosition },
  { value: "handicap", label: gameText.handicap },
];

export const impasseOptions: readonly Option<ImpasseRule>[] = [
  { value: "Points24", label: gameText.points24 },
  { value: "Points27", label: gameText.points27 },
];

export const defaultTimeSettings: TimeSettings = {
  blackMainTimeMinutes: 10,
  whiteMainTimeMinutes: 10,
  expiryMode: "byoyomi",
  byoyomiSeconds: 30,
  incrementSeconds: 10,
};

export const defaultChoices: GameChoices = {
  blackPlayer: "human",
  whitePlayer: "engine",
  blackProfile: "",
  whiteProfile: "",
  start: "hirate",
  handicap: "Dropped2",
  impasseRule: "Points24",
  time: defaultTimeSettings,
  ponder: true,
};

// The page's storage, as far as the dialog uses it; reading or writing may throw (storage off or
// full), which never stops the dialog.
export interface TextStorage {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

function readItem(storage: TextStorage | null, key: string): string | null {
  try {
    return storage?.getItem(key) ?? null;
  } catch {
    return null;
  }
}

function writeItem(storage: TextStorage | null, key: string, value: string) {
  try {
    storage?.setItem(key, value);
  } catch (error) {
    console.warn(`Failed to store ${key}:`, error);
  }
}

const among = <T>(options: readonly Option<T>[], value: unknown): value is T => options.some((option) => option.value === value);

// Each field is taken only when it is one of its choices; anything else keeps that field's default.
export function parseTimeSettings(text: string | null): TimeSettings {
  let stored: unknown = null;
  if (text !== null) {
    try {
      stored = JSON.parse(text);
    } catch {
      stored = null;
    }
  }
  const fields = stored !== null && typeof stored === "object" && !Array.isArray(stored) ? (stored as Record<string, unknown>) : {};
  const pick = <T>(key: keyof TimeSettings, options: readonly Option<T>[]): T =>
    (among(options, fields[key]) ? fields[key] : defaultTimeSettings[key]) as T;
  return {
    blackMainTimeMinutes: pick("blackMainTimeMinutes", mainTimeOptions),
    whiteMainTimeMinutes: pick("whiteMainTimeMinutes", mainTimeOptions),
    expiryMode: pick("expiryMode", expiryOptions),
    byoyomiSeconds: pick("byoyomiSeconds", byoyomiOptions),
    incrementSeconds: pick("incrementSeconds", incrementOptions),
  };
}

export const parsePonder = (text: string | null, fallback = defaultChoices.ponder) => (text === null ? fallback : text === "true");

export const loadTimeSettings = (storage: TextStorage | null) => parseTimeSettings(readItem(storage, TIME_SETTINGS_KEY));
export const loadPonder = (storage: TextStorage | null) => parsePonder(readItem(storage, PONDER_KEY));

// Written whole, its keys in their fixed order.
export function saveTimeSettings(storage: TextStorage | null, time: TimeSettings) {
  const ordered: TimeSettings = {
    blackMainTimeMinutes: time.blackMainTimeMinutes,
    whiteMainTimeMinutes: time.whiteMainTimeMinutes,
    expiryMode: time.expiryMode,
    byoyomiSeconds: time.byoyomiSeconds,
    incrementSeconds: time.incrementSeconds,
  };
  writeItem(storage, TIME_SETTINGS_KEY, JSON.stringify(ordered));
}

export const savePonder = (storage: TextStorage | null, ponder: boolean) => writeItem(storage, PONDER_KEY, ponder ? "true" : "false");

export function pageStorage(): TextStorage | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

export function sideLabels(start: StartChoice): SideNames {
  return sideNamesFor(start === "handicap");
}

const playerType = (choice: PlayerChoice): PlayerType => (choice === "engine" ? "Engine" : "Human");
const mainTimeMs = (minutes: number) => (minutes === UNLIMITED ? UNLIMITED_MAIN_TIME_MS : minutes * 60_000);

function profileByName(profiles: readonly EngineProfileEntry[], name: string): EngineProfileEntry | undefined {
  return name === "" ? undefined : profiles.find((profile) => profile.name === name);
}

// A chosen profile is sent for a human side too: the game keeps it as the side's engine memory.
export function engineConfigFor(name: string, profiles: readonly EngineProfileEntry[]): GameEngineConfig | null {
  const profile = profileByName(profiles, name);
  if (!profile || !profile.path) return null;
  return { profile_name: profile.name, engine_path: profile.path, engine_options: profile.option_values ?? {} };
}

export function buildGameConfig(choices: GameChoices, profiles: readonly EngineProfileEntry[]): GameConfig {
  const { time } = choices;
  return {
    players: { black: playerType(choices.blackPlayer), white: playerType(choices.whitePlayer) },
    time_control: {
      black_time_ms: mainTimeMs(time.blackMainTimeMinutes),
      white_time_ms: mainTimeMs(time.whiteMainTimeMinutes),
      byoyomi_ms: time.expiryMode === "byoyomi" ? time.byoyomiSeconds * 1000 : null,
      increment_ms: time.expiryMode === "fischer" ? time.incrementSeconds * 1000 : null,
      black_unlimited: time.blackMainTimeMinutes === UNLIMITED,
      white_unlimited: time.whiteMainTimeMinutes === UNLIMITED,
    },
    impasse_rule: choices.impasseRule,
    black_engine: engineConfigFor(choices.blackProfile, profiles),
    white_engine: engineConfigFor(choices.whiteProfile, profiles),
    starting_position: choices.start === "current" ? "Current" : choices.start === "handicap" ? { Handicap: choices.handicap } : "Hirate",
    ponder: choices.ponder,
  };
}

// An empty choice takes the first profile as soon as there is one; a set choice is never cleared.
export function withDefaultProfiles(choices: GameChoices, profileNames: readonly string[]): GameChoices {
  const first = profileNames[0];
  if (first === undefined || (choices.blackProfile !== "" && choices.whiteProfile !== "")) return choices;
  return {
    ...choices,
    blackProfile: choices.blackProfile === "" ? first : choices.blackProfile,
    whiteProfile: choices.whiteProfile === "" ? first : choices.whiteProfile,
  };
}

// None for a human side or one without a profile; a name no longer listed counts as not fetched.
export function sideEngineStatus(player: PlayerChoice, name: string, profiles: readonly EngineProfileEntry[]): EngineStatus | null {
  if (player !== "engine" || name === "") return null;
  const profile = profileByName(profiles, name);
  return profile ? engineStatusOf(profile.info, profile.builtin) : { type: "notFetched" };
}

// The profiles whose engines the open dialog asks about: those of the engine sides, each once.
export function profileIdsToCheck(choices: GameChoices, profiles: readonly EngineProfileEntry[]): string[] {
  const ids: string[] = [];
  for (const [player, name] of [
    [choices.blackPlayer, choices.blackProfile],
    [choices.whitePlayer, choices.whiteProfile],
  ] as const) {
    const profile = player === "engine" ? profileByName(profiles, name) : undefined;
    if (profile && !ids.includes(profile.id)) ids.push(profile.id);
  }
  return ids;
}

// Only the 81 squares count: a king in a hand or the box does not play.
export function missingKingMessage(cells: BoardCells | null | undefined): string | null {
  if (!cells) return null;
  const kings = { Black: false, White: false };
  for (const row of cells) for (const cell of row) if (cell?.piece.piece_type === "King") kings[cell.piece.color] = true;
  if (!kings.Black && !kings.White) return gameText.noKings;
  if (!kings.Black) return gameText.noBlackKing;
  if (!kings.White) return gameText.noWhiteKing;
  return null;
}

export function canStartGame(choices: GameChoices, profiles: readonly EngineProfileEntry[], cells: BoardCells | null | undefined): boolean {
  const engineSides = [
    [choices.blackPlayer, choices.blackProfile],
    [choices.whitePlayer, choices.whiteProfile],
  ].filter(([player]) => player === "engine");
  const enginesReady =
    engineSides.length === 0 ||
    (profiles.length > 0 &&
      engineSides.every(([player, name]) => name !== "" && sideEngineStatus(player as PlayerChoice, name!, profiles)?.type === "ok"));
  const kingsReady = choices.start !== "current" || missingKingMessage(cells) === null;
  return enginesReady && kingsReady;
}
