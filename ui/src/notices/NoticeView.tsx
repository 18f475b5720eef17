import { Check, Info, X } from '../icons';
import { IconButton } from '../components/IconButton';
import { useApp } from '../app/context';
import './NoticeView.css';

export function NoticeView() {
  const app = useApp();
  const notice = app.state.notice.value;
  if (!notice) return null;
  const Icon = notice.kind === 'success' ? Check : Info;
  return (
    <div class={`notice notice-${notice.kind}`} role={notice.kind === 'error' ? 'alert' : 'status'} key={notice.seq}>
      <Icon size={18} class="notice-icon" aria-hidden="true" />
      <span class="notice-text">{notice.text}</span>
      <IconButton label="Fechar aviso" onClick={() => app.notices.clearNotice()}>
        <X size={16} aria-hidden="true" />
      </IconButton>
    </div>
  );
}
