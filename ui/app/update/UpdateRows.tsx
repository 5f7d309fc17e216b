// The about section's update rows: a manual check (no cache, the notice is not stored) with the
// download button it may bring, and the switch for the start-up check.
import { useState } from "react";
import { opener } from "../../bridge";
import { isObject, type SettingsChange } from "../settings/settings";
import { Button } from "../ui/Button";
import { Icon } from "../ui/icons";
import { checkUpdate, downloadPage, noticeOf } from "./updateCheck";

export interface UpdateRowsProps {
  prefs: Record<string, unknown>;
  /** Stores one change; answers whether it was stored (a failure has been reported). */
  update: (change: SettingsChange) => Promise<boolean>;
}

export function UpdateRows({ prefs, update }: UpdateRowsProps) {
  const [message, setMessage] = useState<string | null>(null);
  const [download, setDownload] = useState<string | null>(null);
  const [checking, setChecking] = useState(false);
  const auto = prefs.autoUpdate !== false;

  const check = async () => {
    setChecking(true);
    try {
      const reply = await checkUpdate();
      if (reply === null) {
        setMessage("브라우저 미리보기에서는 확인할 수 없습니다");
        return;
      }
      const notice = noticeOf(reply);
      if (notice) {
        setMessage(`새 버전 ${notice.latestVersion} 이 나왔어요`);
        setDownload(downloadPage(notice));
      } else setMessage("지금 최신 버전을 쓰고 있어요");
    } catch {
      setMessage("확인하지 못했습니다 · 인터넷 연결을 확인해 주세요");
    } finally {
      setChecking(false);
    }
  };

  return (
    <>
      <div className="settings-row">
        <div className="settings-row-text">
          <b>업데이트</b>
          <small data-testid="update-message">
            {message ?? "새 버전이 있는지 가람빛에서 확인합니다 (지금 버전 번호만 보냅니다)"}
          </small>
        </div>
        <div className="settings-row-control">
          {download && (
            <Button primary onClick={() => void opener().openUrl(download)}>
              <Icon name="download" size={14} /> 내려받기
            </Button>
          )}
          <Button disabled={checking} onClick={() => void check()}>
            {checking ? "확인 중…" : "지금 확인"}
          </Button>
        </div>
      </div>
      <div className="settings-row">
        <div className="settings-row-text">
          <b>시작할 때 새 버전 알림</b>
          <small>하루에 한 번 확인해서 새 버전이 있으면 아래 상태 표시줄에 알려 줍니다</small>
        </div>
        <div className="settings-row-control">
          <label className="switch">
            <input
              type="checkbox"
              role="switch"
              aria-label="시작할 때 새 버전 알림"
              checked={auto}
              onChange={(e) => {
                const on = e.target.checked;
                void update((s) => {
                  s.prefs = { ...(isObject(s.prefs) ? s.prefs : {}), autoUpdate: on };
                });
              }}
            />
            <span className="switch-track" />
          </label>
        </div>
      </div>
    </>
  );
}
