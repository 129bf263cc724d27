// The words many screens share.
export const commonText = {
  cancel: "キャンセル",
  close: "閉じる",
  notifications: "通知",
  black: "先手",
  white: "後手",
} as const;

export type SideNames = { readonly black: string; readonly white: string };

// The two sides as the record names them: 先手 and 後手, or 下手 and 上手 when one side gives a
// handicap.
export const evenSideNames: SideNames = { black: commonText.black, white: commonText.white };
export const handicapSideNames: SideNames = { black: "下手", white: "上手" };
export const sideNamesFor = (handicap: boolean): SideNames => (handicap ? handicapSideNames : evenSideNames);
