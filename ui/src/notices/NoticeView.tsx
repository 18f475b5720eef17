import { Check, Info, X } from '../icons';
import { useApp } from '../core/context';
import { IconButton } from '../components/IconButton';
import type { Notice } from '../state/types';
import './NoticeView.css';

function NoticeBox({ notice, onClose }: { notice: Notice; onClose(): void }) {
  const Icon = notice.kind === 'success' ? Check : Info;
  return (
    <div class={`notice notice-${notice.kind}`} key={notice.seq}>
      <Icon size={18} class="notice-icon" aria-hidden="true" />
      <span class="notice-text">{notice.text}</span>
      <IconButton label="Fechar aviso" onClick={onClose}>
        <X size={16} aria-hidden="true" />
      </IconButton>
    </div>
  );
}

/**
 * The notice, inside one of two live regions that are always on the page: a screen reader
 * announces what enters a region it already knows, not a region that appears with its text.
 * Errors go to the alert region, everything else to the polite status one.
 */
export function NoticeView() {
  const app = useApp();
  const notice = app.state.notice.value;
  const close = () => app.notices.clearNotice();
  return (
    <>
      <div role="status" class="notice-region">
        {notice && notice.kind !== 'error' && <NoticeBox notice={notice} onClose={close} />}
      </div>
      <div role="alert" class="notice-region">
        {notice?.kind === 'error' && <NoticeBox notice={notice} onClose={close} />}
      </div>
    </>
  );
}
