/* The second page: where the product goes, then the installation. */
frame = bk_window_new(HWND_DESKTOP, INSTALLER_TITLE, BK_FCF_TITLEBAR + BK_FCF_SYSMENU + BK_FCF_DLGBORDER + BK_FCF_TASKLIST)
box = bk_box_new(BOXVERT, 5)
bk_box_pack_start(frame, box, 0, 0, 1, 1, 0)
text = bk_text_new("The files go to" INSTALLER_PATH".", 100)
bk_box_pack_start(box, text, 360, 40, 1, 1, 5)
exit_button = bk_button_new("Exit", 102)
bk_box_pack_end(box, exit_button, 90, 30, 0, 0, 5)
call inst_setbutton 102, "exit"
bk_window_set_pos_size(frame, 200, 200, 400, 200)
bk_window_show(frame)
return 0
