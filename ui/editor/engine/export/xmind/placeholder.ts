// The older XML form's content, for readers too old for the JSON form: a warning in several languages.
const LINES = [
  "이 파일은 새 버전의 XMind에서 열어 주세요. 이전 버전에서 저장하면 내용이 사라집니다.",
  "This file needs a newer version of XMind. Do not save it from an older version, or its content is lost.",
  "请使用新版 XMind 打开此文件。请勿在旧版本中保存，否则内容会丢失。",
  "このファイルは新しいバージョンの XMind で開いてください。古いバージョンで保存すると内容が失われます。",
];

export const OLD_XMIND_PLACEHOLDER =
  '<?xml version="1.0" encoding="UTF-8" standalone="no"?>' +
  '<xmap-content xmlns="urn:xmind:xmap:xmlns:content:2.0" version="2.0">' +
  '<sheet id="warning-sheet"><topic id="warning-root" structure-class="org.xmind.ui.logic.right">' +
  '<title>Warning · 경고 · 警告</title><children><topics type="attached">' +
  LINES.map((l, i) => `<topic id="warning-${i}"><title>${l}</title></topic>`).join("") +
  "</topics></children></topic><title>Sheet 1</title></sheet></xmap-content>";
