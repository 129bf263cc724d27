import { describe, expect, it } from "vitest";
import { handicapNames } from "../../messages/handicapNames";
import type { BoardCells, EngineInfo, Handicap, PieceType } from "../../generated/commands";
import { profile } from "../../store/testSnapshots";
import {
  buildGameConfig,
  canStartGame,
  defaultChoices,
  defaultTimeSettings,
  handicapOptions,
  loadPonder,
  loadTimeSettings,
  missingKingMessage,
  parseTimeSettings,
  profileIdsToCheck,
  saveTimeSettings,
  sideEngineStatus,
  sideLabels,
  withDefaultProfiles,
  type GameChoices,
  type TextStorage,
  type TimeSettings,
} from "./gameSettings";

const fetched = { Fetched: { name: "x", author: "y", options: [] } } as unknown as EngineInfo;
const ready = { ...profile("p1", "Alpha", fetched), option_values: { Threads: { Int: 1 } } };
const second = profile("p2", "Beta", fetched, "/engines/beta");
const pathless = profile("p3", "NoPath", "PathNotSet", null);
const failing = profile("p4", "Broken", "FailedToFetch");
const profiles = [ready, second, pathless, failing];

const choices = (fields: Partial<GameChoices> = {}, time: Partial<TimeSettings> = {}): GameChoices => ({
  ...defaultChoices,
  ...fields,
  time: { ...defaultTimeSettings, ...time },
});

function memoryStorage(items: Record<string, string> = {}): TextStorage & { items: Record<string, string> } {
  return {
    items,
    getItem: (key) => (Object.hasOwn(items, key) ? items[key]! : null),
    setItem: (key, value) => void (items[key] = value),
  };
}

describe("buildGameConfig time control", () => {
  it.each([
    ["both ten minutes with byoyomi", {}, { black_time_ms: 600_000, white_time_ms: 600_000, byoyomi_ms: 30_000, increment_ms: null, black_unlimited: false, white_unlimited: false }],
    [
      "unlimited black, five minutes white, byoyomi 30 s",
      { blackMainTimeMinutes: -1, whiteMainTimeMinutes: 5 },
      { black_time_ms: 86_400_000, white_time_ms: 300_000, byoyomi_ms: 30_000, increment_ms: null, black_unlimited: true, white_unlimited: false },
    ],
    [
      "0分 sends no main time at all, byoyomi 5 s",
      { blackMainTimeMinutes: 0, whiteMainTimeMinutes: 60, byoyomiSeconds: 5 },
      { black_time_ms: 0, white_time_ms: 3_600_000, byoyomi_ms: 5_000, increment_ms: null, black_unlimited: false, white_unlimited: false },
    ],
    [
      "Fischer 10 s",
      { expiryMode: "fischer" as const, incrementSeconds: 10 },
      { black_time_ms: 600_000, white_time_ms: 600_000, byoyomi_ms: null, increment_ms: 10_000, black_unlimited: false, white_unlimited: false },
    ],
    [
      "sudden death, unlimited white",
      { expiryMode: "sudden_death" as const, whiteMainTimeMinutes: -1 },
      { black_time_ms: 600_000, white_time_ms: 86_400_000, byoyomi_ms: null, increment_ms: null, black_unlimited: false, white_unlimited: true },
    ],
  ])("%s", (_name, time, expected) => {
    expect(buildGameConfig(choices({}, time), []).time_control).toEqual(expected);
  });

  it("sends its keys in the order the game expects", () => {
    const config = buildGameConfig(choices(), profiles);
    expect(Object.keys(config)).toEqual(["players", "time_control", "impasse_rule", "black_engine", "white_engine", "starting_position", "ponder"]);
    expect(Object.keys(config.time_control!)).toEqual(["black_time_ms", "white_time_ms", "byoyomi_ms", "increment_ms", "black_unlimited", "white_unlimited"]);
  });
});

describe("buildGameConfig players, engines and start", () => {
  it("human against human without profiles has no engines", () => {
    const config = buildGameConfig(choices({ whitePlayer: "human", ponder: false, impasseRule: "Points27" }), []);
    expect(config.players).toEqual({ black: "Human", white: "Human" });
    expect([config.black_engine, config.white_engine, config.ponder, config.impasse_rule]).toEqual([null, null, false, "Points27"]);
  });

  it.each([
    ["the chosen profile, also for a human side", "Alpha", { profile_name: "Alpha", engine_path: "/engines/x", engine_options: { Threads: { Int: 1 } } }],
    ["no choice", "", null],
    ["a name no longer listed", "Gone", null],
    ["a profile without a path", "NoPath", null],
  ])("black engine from %s", (_name, blackProfile, expected) => {
    const config = buildGameConfig(choices({ blackProfile, whiteProfile: "Beta" }), profiles);
    expect(config.black_engine).toEqual(expected);
    expect(config.white_engine).toEqual({ profile_name: "Beta", engine_path: "/engines/beta", engine_options: {} });
  });

  it.each([
    ["hirate", "Hirate"],
    ["current", "Current"],
  ] as const)("start %s sends %s", (start, sent) => {
    expect(buildGameConfig(choices({ start }), []).starting_position).toBe(sent);
  });

  it("sends every handicap code as a Handicap object, in the dialog's order", () => {
    const codes: Handicap[] = ["DroppedKY", "DroppedKYR", "DroppedKA", "DroppedHI", "DroppedHIKY", "Dropped2", "Dropped3", "Dropped4", "Dropped5", "Dropped5L", "Dropped6", "Dropped7L", "Dropped7R", "Dropped8", "Dropped10"];
    expect(handicapOptions.map((option) => option.value)).toEqual(codes);
    expect(codes, "the record information's handicaps that have a start position").toEqual(
      Object.keys(handicapNames).filter((code) => code !== "Hirate" && code !== "Other"),
    );
    for (const handicap of codes) expect(buildGameConfig(choices({ start: "handicap", handicap }), []).starting_position).toEqual({ Handicap: handicap });
  });

  it("names the sides 下手 and 上手 only for a handicap start", () => {
    expect(sideLabels("handicap")).toEqual({ black: "下手", white: "上手" });
    expect(sideLabels("current")).toEqual({ black: "先手", white: "後手" });
  });
});

describe("the stored time settings", () => {
  it.each([
    ["nothing stored", null, defaultTimeSettings],
    ["text that is not JSON", "{broken", defaultTimeSettings],
    ["JSON that is not an object", "[1,2]", defaultTimeSettings],
    ["JSON null", "null", defaultTimeSettings],
    [
      "every field valid",
      '{"blackMainTimeMinutes":-1,"whiteMainTimeMinutes":0,"expiryMode":"fischer","byoyomiSeconds":60,"incrementSeconds":1}',
      { blackMainTimeMinutes: -1, whiteMainTimeMinutes: 0, expiryMode: "fischer", byoyomiSeconds: 60, incrementSeconds: 1 },
    ],
    ["a byoyomi that is no option (20)", '{"byoyomiSeconds":20,"expiryMode":"fischer"}', { ...defaultTimeSettings, byoyomiSeconds: 30, expiryMode: "fischer" }],
    [
      "out-of-range and mistyped fields one by one",
      '{"blackMainTimeMinutes":4,"whiteMainTimeMinutes":"5","expiryMode":"Byoyomi","byoyomiSeconds":10,"incrementSeconds":-1}',
      { ...defaultTimeSettings, byoyomiSeconds: 10 },
    ],
    ["an unknown rule word and extra keys", '{"expiryMode":"hourglass","extra":true,"whiteMainTimeMinutes":60}', { ...defaultTimeSettings, whiteMainTimeMinutes: 60 }],
  ])("%s", (_name, text, expected) => {
    expect(parseTimeSettings(text)).toEqual(expected);
  });

  it("writes the whole object under its key and reads it back", () => {
    const storage = memoryStorage();
    const time: TimeSettings = { blackMainTimeMinutes: 5, whiteMainTimeMinutes: -1, expiryMode: "sudden_death", byoyomiSeconds: 15, incrementSeconds: 3 };
    saveTimeSettings(storage, { ...time });
    expect(storage.items["game-time-settings-v1"]).toBe(
      '{"blackMainTimeMinutes":5,"whiteMainTimeMinutes":-1,"expiryMode":"sudden_death","byoyomiSeconds":15,"incrementSeconds":3}',
    );
    expect(loadTimeSettings(storage)).toEqual(time);
  });

  it("falls back to the defaults when the storage cannot be read", () => {
    const refusing: TextStorage = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    };
    expect(loadTimeSettings(refusing)).toEqual(defaultTimeSettings);
    expect(loadPonder(refusing)).toBe(true);
    expect(() => saveTimeSettings(refusing, defaultTimeSettings)).not.toThrow();
  });

  it.each([
    [undefined, true],
    ["true", true],
    ["false", false],
    ["TRUE", false],
    ["1", false],
    ["", false],
  ])("ponder stored as %j reads %s", (text, expected) => {
    expect(loadPonder(memoryStorage(text === undefined ? {} : { "game-ponder-enabled-v1": text }))).toBe(expected);
  });
});

describe("profile choices", () => {
  it("fills only empty choices with the first profile, and only once there is one", () => {
    expect(withDefaultProfiles(choices(), [])).toEqual(choices());
    expect(withDefaultProfiles(choices({ whiteProfile: "Beta" }), ["Alpha", "Beta"])).toMatchObject({ blackProfile: "Alpha", whiteProfile: "Beta" });
    // A choice whose profile went away stays as it is.
    expect(withDefaultProfiles(choices({ blackProfile: "Gone", whiteProfile: "Gone" }), ["Alpha"])).toMatchObject({ blackProfile: "Gone", whiteProfile: "Gone" });
  });

  it.each([
    ["a human side", "human", "Alpha", null],
    ["no choice", "engine", "", null],
    ["a fetched profile", "engine", "Alpha", { type: "ok" }],
    ["a profile without a path", "engine", "NoPath", { type: "pathNotSet", builtin: false }],
    ["a name no longer listed", "engine", "Gone", { type: "notFetched" }],
  ] as const)("the status of %s", (_name, player, name, expected) => {
    expect(sideEngineStatus(player, name, profiles)).toEqual(expected);
  });

  it("checks each engine side's profile once, not a human side's", () => {
    expect(profileIdsToCheck(choices({ blackPlayer: "engine", blackProfile: "Alpha", whiteProfile: "Alpha" }), profiles)).toEqual(["p1"]);
    expect(profileIdsToCheck(choices({ blackProfile: "Alpha", whiteProfile: "Beta" }), profiles)).toEqual(["p2"]);
    expect(profileIdsToCheck(choices({ whiteProfile: "Gone" }), profiles)).toEqual([]);
  });
});

const square = (type: PieceType, color: "Black" | "White") => ({ id: 1, piece: { piece_type: type, color } });
function boardWith(...pieces: ReturnType<typeof square>[]): BoardCells {
  const cells: BoardCells = Array.from({ length: 9 }, () => Array<null>(9).fill(null));
  pieces.forEach((piece, i) => (cells[i]![i] = piece));
  return cells;
}

describe("missing kings", () => {
  it.each([
    ["both kings", boardWith(square("King", "Black"), square("King", "White")), null],
    ["no board", null, null],
    ["no kings", boardWith(square("Pawn", "Black")), "先手と後手の玉がありません。"],
    ["only white's king", boardWith(square("King", "White"), square("Gold", "Black")), "先手の玉がありません。"],
    ["only black's king", boardWith(square("King", "Black")), "後手の玉がありません。"],
  ])("%s", (_name, cells, expected) => {
    expect(missingKingMessage(cells)).toBe(expected);
  });
});

describe("canStartGame", () => {
  const full = boardWith(square("King", "Black"), square("King", "White"));
  const noBlackKing = boardWith(square("King", "White"));
  it.each([
    ["human against human without profiles", choices({ whitePlayer: "human" }), [], full, true],
    ["an engine side without any profile", choices(), [], full, false],
    ["an engine side with a ready profile", choices({ whiteProfile: "Alpha" }), profiles, full, true],
    ["an engine side without a choice", choices({ whiteProfile: "" }), profiles, full, false],
    ["an engine side whose profile has no path", choices({ whiteProfile: "NoPath" }), profiles, full, false],
    ["an engine side whose engine failed", choices({ whiteProfile: "Broken" }), profiles, full, false],
    ["an engine side whose profile went away", choices({ whiteProfile: "Gone" }), profiles, full, false],
    ["one ready engine and one broken", choices({ blackPlayer: "engine", blackProfile: "Broken", whiteProfile: "Alpha" }), profiles, full, false],
    ["a human side's broken profile does not count", choices({ blackProfile: "Broken", whiteProfile: "Alpha" }), profiles, full, true],
    ["the current position without black's king", choices({ whitePlayer: "human", start: "current" }), [], noBlackKing, false],
    ["the even start over a board without black's king", choices({ whitePlayer: "human", start: "hirate" }), [], noBlackKing, true],
    ["the current position with no board at all", choices({ whitePlayer: "human", start: "current" }), [], null, true],
  ])("%s", (_name, chosen, list, cells, expected) => {
    expect(canStartGame(chosen, list, cells)).toBe(expected);
  });
});
