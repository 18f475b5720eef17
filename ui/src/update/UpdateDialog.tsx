import { Download, LoaderCircle, RefreshCw } from '../icons';
import { useApp } from '../core/context';
import { updateFlow } from './feature';
import type { UpdateState } from './updateFlow';
import { useDialogFocus } from '../components/useDialogFocus';
import './UpdateDialog.css';

const MIN_BAR_PERCENT = 12;

interface UpdateDialogProps {
  update: UpdateState;
  onInstall(): void;
  onRetry(): void;
  onDismiss(): void;
}

export function UpdateDialogView(props: UpdateDialogProps) {
  return props.update.phase === 'hidden' ? null : <OpenUpdateDialog {...props} />;
}

function OpenUpdateDialog({ update, onInstall, onRetry, onDismiss }: UpdateDialogProps) {
  // no Escape: the dialog is answered by its buttons alone
  const dialog = useDialogFocus<HTMLElement>();
  const title = update.phase === 'failed' ? 'Atualização não concluída' : `Ondalume ${update.version ?? ''}`;
  const busy = update.phase === 'downloading' || update.phase === 'installing';
  const bar = Math.max(MIN_BAR_PERCENT, update.progress ?? MIN_BAR_PERCENT);
  // the backdrop takes clicks and does nothing with them: the dialog is answered by its buttons
  return (
    <div class="update-backdrop">
      <section ref={dialog} class="update-dialog" role="dialog" aria-modal="true" aria-label={title} tabIndex={-1}>
        <div class="update-mark">
          <Download size={22} aria-hidden="true" />
        </div>
        <span class="eyebrow">ATUALIZAÇÃO DO APLICATIVO</span>
        <h2>{title}</h2>
        {update.phase === 'available' && (
          <>
            <p class="update-notes">{update.notes}</p>
            <p class="update-needed">Esta atualização é necessária para continuar com a versão mais recente.</p>
          </>
        )}
        {busy && (
          <div class="update-progress">
            <p>{update.phase === 'downloading' ? 'Baixando a atualização assinada...' : 'Instalando e preparando a reinicialização...'}</p>
            <div class="update-bar">
              <div class="update-bar-fill" style={{ width: `${bar}%` }} />
            </div>
            <span class="update-percent">{update.progress === undefined ? 'Baixando' : `${update.progress}%`}</span>
          </div>
        )}
        {update.phase === 'failed' && <p class="update-message">{update.message}</p>}
        <div class="update-actions">
          {update.phase === 'available' && (
            <button type="button" class="btn btn-primary" onClick={onInstall}>
              <Download size={16} aria-hidden="true" /> Atualizar agora
            </button>
          )}
          {update.phase === 'failed' && (
            <>
              <button type="button" class="btn" onClick={onDismiss}>
                Usar esta versão
              </button>
              <button type="button" class="btn btn-primary" onClick={onRetry}>
                <RefreshCw size={16} aria-hidden="true" /> Tentar novamente
              </button>
            </>
          )}
          {busy && (
            <button type="button" class="btn btn-primary" disabled>
              <LoaderCircle size={16} class="spin" aria-hidden="true" /> Aguarde
            </button>
          )}
        </div>
      </section>
    </div>
  );
}

export function UpdateDialog() {
  const app = useApp();
  const flow = updateFlow(app);
  return (
    <UpdateDialogView
      update={app.state.update.value}
      onInstall={() => void flow.installUpdate()}
      onRetry={() => void flow.retry()}
      onDismiss={() => flow.dismiss()}
    />
  );
}
