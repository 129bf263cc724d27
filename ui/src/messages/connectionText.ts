// The texts of the notice the browser page shows once its connection to the backend is gone.
export const connectionText = {
  title: "盤翠との接続が切れました",
  body: "盤翠が終了したか、接続が途切れました。この画面の表示はもう最新ではありません。",
  reconnect: "再接続",
  checking: "接続を確かめています…",
  unreachable: "まだ接続できません。盤翠（tavum --serve）が動いているか確かめてから、もう一度お試しください。",
  restarted:
    "盤翠は起動し直されています。起動したときに表示されたアドレス（http://127.0.0.1:…/?token=…）を開いてください。",
  stoppedTitle: "盤翠を終了しました",
  stoppedBody: "盤翠は終了し、動いていたエンジンも止まりました。このタブは閉じてかまいません。もう一度使うには「tavum --serve」を起動し、表示されたアドレスを開いてください。",
} as const;
