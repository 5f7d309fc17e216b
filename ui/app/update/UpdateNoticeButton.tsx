// The status bar's update notice: the new version, its notes in the hover text, and a click that
// opens the download page in the system's browser.
import { opener } from "../../bridge";
import { Icon } from "../ui/icons";
import { downloadPage, type UpdateNotice } from "./updateCheck";

export function UpdateNoticeButton({ notice }: { notice: UpdateNotice }) {
  return (
    <button
      type="button"
      className="status-btn update-notice"
      title={`새 버전 ${notice.latestVersion} 이 나왔어요. 눌러서 내려받기 페이지 열기\n\n ${notice.notes}`}
      onClick={() => void opener().openUrl(downloadPage(notice))}
    >
      <Icon name="download" size={14} /> 새 버전 {notice.latestVersion}
    </button>
  );
}
