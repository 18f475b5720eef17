import { Plus } from '../icons';
import { useState } from 'preact/hooks';
import { Modal } from '../components/Modal';
import { EMPTY_FIELDS, canAddStation, localStation, type AddStationFields } from './addStation';
import type { RadioEntry } from './types';

export function AddStationForm({ onClose, onAdd }: { onClose(): void; onAdd(entry: RadioEntry): void }) {
  const [f, setF] = useState<AddStationFields>(EMPTY_FIELDS);
  const bind = (key: keyof AddStationFields) => ({
    value: f[key],
    onInput: (e: Event) => {
      const value = (e.currentTarget as HTMLInputElement).value;
      setF((prev) => ({ ...prev, [key]: value }));
    },
  });
  return (
    <Modal eyebrow="BIBLIOTECA LOCAL" title="Adicionar rádio" onClose={onClose}>
      <form
        onSubmit={(e) => {
          e.preventDefault();
          // the browser has checked the required and web-address fields by now
          if (canAddStation(f)) onAdd(localStation(f, Date.now()));
        }}
      >
        <div class="form-grid">
          <label class="field full">
            Nome da rádio
            <input name="name" required autoFocus placeholder="Ex.: Rádio Serra do Sul" {...bind('name')} />
          </label>
          <label class="field full">
            URL do stream
            <input name="streamUrl" type="url" required placeholder="https://stream.exemplo.com.br/radio.mp3" {...bind('streamUrl')} />
          </label>
          <label class="field full">
            URL do logo
            <input name="logo" type="url" placeholder="https://exemplo.com.br/logo.png" {...bind('logo')} />
          </label>
          <label class="field">
            Cidade
            <input name="city" {...bind('city')} />
          </label>
          <label class="field">
            Estado
            <input name="state" maxLength={2} placeholder="RS" {...bind('state')} />
          </label>
          <label class="field">
            Categoria
            <input name="category" placeholder="Sertanejo" {...bind('category')} />
          </label>
          <label class="field">
            Frequência
            <input name="dialLabel" placeholder="94.3 FM" {...bind('dialLabel')} />
          </label>
          <label class="field full">
            Site
            <input name="websiteUrl" type="url" placeholder="https://www.exemplo.com.br" {...bind('websiteUrl')} />
          </label>
          <label class="field full">
            Observações
            <textarea name="notes" rows={3} {...bind('notes')} />
          </label>
        </div>
        <footer class="modal-footer">
          <button type="button" class="btn" onClick={onClose}>
            Cancelar
          </button>
          <button type="submit" class="btn btn-primary" disabled={!canAddStation(f)}>
            <Plus size={17} aria-hidden="true" />
            Adicionar
          </button>
        </footer>
      </form>
    </Modal>
  );
}
